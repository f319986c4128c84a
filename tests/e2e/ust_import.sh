#!/usr/bin/env bash
# Imports a settlement report with one item of each VAT treatment through the
# real saldino program ("saldino FILE"), posts it into fibulon and checks each
# line's account, amount and OSS fields in the host's batch.
#
#   ust_import.sh SALDINO FIBULON [ARTIFACT_DIR]
set -euo pipefail

e2e_name=ust_import
source "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"

# A settlement of today (the books keep the current year), in EU style:
#   302-...-01 Amazon.de 19 %          10,00 + 1,90 tax, commission 1,50  -> 8400  11,90
#   302-...-02 Amazon.de 7 %           20,00 + 1,40 tax                   -> 8300  21,40
#   302-...-03 Amazon.fr 20 % (OSS)    30,00 + 6,00 tax, commission 2,00  -> 8320  36,00 20 "FR" "OSS",
#                                      origin "DE" in field 14
#   302-...-04 Amazon owes the VAT     40,00 + 7,60 tax - 7,60 withheld   -> 8338  40,00
#   302-...-05 no Tax rows (unclear)    5,00                              -> 8400   5,00
# Payout 110,80; the fees, 3,50, go to 3106 (Amazon invoices German VAT).
step="report"
today=$(date +%d.%m.%Y)
report=$tmp/abrechnung.txt
{
    printf 'settlement-id\tsettlement-start-date\tsettlement-end-date\tdeposit-date\ttotal-amount\tcurrency\ttransaction-type\torder-id\tmarketplace-name\tamount-type\tamount-description\tamount\tposted-date\torder-item-code\tsku\n'
    printf '24682468\t%s 00:00:00 UTC\t%s 00:00:00 UTC\t%s 00:00:00 UTC\t110,80\tEUR\t\t\t\t\t\t\t\t\t\n' "$today" "$today" "$today"
    row() { printf '24682468\t\t\t\t\t\t%s\t%s\t%s\t%s\t%s\t%s\t%s 00:00:00 UTC\t%s\t\n' "$1" "$2" "$3" "$4" "$5" "$6" "$today" "I-$2"; }
    row Order 302-0000000-0000001 Amazon.de ItemPrice Principal 10,00
    row Order 302-0000000-0000001 Amazon.de ItemPrice Tax 1,90
    row Order 302-0000000-0000001 Amazon.de ItemFees Commission -1,50
    row Order 302-0000000-0000002 Amazon.de ItemPrice Principal 20,00
    row Order 302-0000000-0000002 Amazon.de ItemPrice Tax 1,40
    row Order 302-0000000-0000003 Amazon.fr ItemPrice Principal 30,00
    row Order 302-0000000-0000003 Amazon.fr ItemPrice Tax 6,00
    row Order 302-0000000-0000003 Amazon.fr ItemFees Commission -2,00
    row Order 302-0000000-0000004 Amazon.de ItemPrice Principal 40,00
    row Order 302-0000000-0000004 Amazon.de ItemPrice Tax 7,60
    row Order 302-0000000-0000004 Amazon.de ItemWithheldTax MarketplaceFacilitatorVAT-Principal -7,60
    row Order 302-0000000-0000005 Amazon.de ItemPrice Principal 5,00
} >"$report"

step="saldino start"
start_saldino "$report"
main=$(wait_window '^Saldino für Amazon') || fail "das Hauptfenster erscheint nicht"
xdotool windowfocus --sync "$main" || true

# The import box counts the one unclear item.
step="import box"
box=$(wait_window '.' "$main") || fail "keine Meldung nach dem Einlesen"
xdotool windowfocus --sync "$box" || true
wait_for focused "$box" || fail "die Meldung bekommt die Tastatur nicht"
keys Return
wait_for gone "$box" || fail "die Meldung schließt nicht"
wait_for focused "$main" || fail "das Hauptfenster bekommt die Tastatur nicht zurück"

# From 1003, where the focus came back to: 1004 1013 1014 1015 1010 1031 1017
# 1018 1040 1026 1032 1025 1005 1006 1007 1002 (1008, 1009 disabled).
step="post"
keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
keys space
box=$(wait_window '.' "$main") || fail "keine Meldung nach dem Buchen"
xdotool windowfocus --sync "$box" || true
wait_for focused "$box" || fail "die Meldung bekommt die Tastatur nicht"
keys Return
wait_for gone "$box" || fail "die Meldung schließt nicht"

step="batch"
listing=$("$fibulon" --data "$tmp/data" --list) || fail "fibulon --list scheitert"
lines=$(printf '%s\n' "$listing" | tail -n +3)
expected=';;"";;"Bestellung 302-0000000-0000001";11,90;;8400;0;"";"";"EUR"
;;"";;"Bestellung 302-0000000-0000002";21,40;;8300;0;"";"";"EUR"
;;"";;"Bestellung 302-0000000-0000003";36,00;;8320;20;"FR";"OSS";"EUR";"";"DE"
;;"";;"Bestellung 302-0000000-0000004";40,00;;8338;0;"";"";"EUR"
;;"";;"Bestellung 302-0000000-0000005";5,00;;8400;0;"";"";"EUR"
;;"";;"Gebühren Amazon";-3,50;;3106;0;"";"";"EUR"'
if [ "$lines" != "$expected" ]; then
    printf -- '--- erwartet:\n%s\n--- gebucht:\n%s\n' "$expected" "$listing" >&2
    fail "die Zeilen im Buchungsstapel stimmen nicht"
fi
printf '%s\n' "$listing" | sed -n 2p | grep -q ';110,80;1200;0;0;"";"";"EUR"$' || fail "die Kopfzeile stimmt nicht: $listing"
log "bestanden"
