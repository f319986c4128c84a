#!/usr/bin/env bash
# Three settlements of the books' year read at once into the real saldino
# program: one across a month end, one posted before (by
# `saldino --alle-buchen`), one whose rows miss the payout. "Alle neuen
# buchen" in the list "Abrechnungen" posts the first in two parts, lists the
# second as posted and leaves the third with its question.
#
#   jahreslauf.sh SALDINO FIBULON [ARTIFACT_DIR]
set -euo pipefail

e2e_name=jahreslauf
source "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"

step="reports"
year=$(date +%Y)
# report FILE ID START END DEPOSIT TOTAL ROW… (ROW: order|amount-type|description|amount|dd.mm)
report() {
    local file=$1 id=$2 start=$3 end=$4 deposit=$5 total=$6 row
    shift 6
    {
        printf 'settlement-id\tsettlement-start-date\tsettlement-end-date\tdeposit-date\ttotal-amount\tcurrency\t'
        printf 'transaction-type\torder-id\tmarketplace-name\tamount-type\tamount-description\tamount\t'
        printf 'posted-date\torder-item-code\tsku\n'
        printf '%s\t%s.%s 08:00:00 UTC\t%s.%s 08:00:00 UTC\t%s.%s 08:00:00 UTC\t%s\tEUR\t\t\t\t\t\t\t\t\t\n' \
            "$id" "$start" "$year" "$end" "$year" "$deposit" "$year" "$total"
        for row in "$@"; do
            IFS='|' read -r order atype desc amount day <<<"$row"
            printf '%s\t\t\t\t\t\tOrder\t%s\tAmazon.de\t%s\t%s\t%s\t%s.%s 08:00:00 UTC\t%s-1\t%s-1\n' \
                "$id" "$order" "$atype" "$desc" "$amount" "$day" "$year" "$order" "$order"
        done
    } >"$file"
}
mkdir -p "$tmp/reports"
report "$tmp/reports/a.txt" 31415926501 28.02 13.03 15.03 59,50 \
    "302-0000001-1000001|ItemPrice|Principal|42,02|28.02" \
    "302-0000001-1000001|ItemPrice|Tax|7,98|28.02" \
    "302-0000001-1000001|ItemFees|Commission|-7,50|28.02" \
    "302-0000001-1000002|ItemPrice|Principal|16,81|05.03" \
    "302-0000001-1000002|ItemPrice|Tax|3,19|05.03" \
    "302-0000001-1000002|ItemFees|Commission|-3,00|05.03"
report "$tmp/reports/b.txt" 31415926502 15.03 28.03 29.03 21,25 \
    "302-0000002-1000001|ItemPrice|Principal|21,01|20.03" \
    "302-0000002-1000001|ItemPrice|Tax|3,99|20.03" \
    "302-0000002-1000001|ItemFees|Commission|-3,75|20.03"
report "$tmp/reports/c.txt" 31415926503 29.03 11.04 12.04 20,00 \
    "302-0000003-1000001|ItemPrice|Principal|25,21|02.04" \
    "302-0000003-1000001|ItemPrice|Tax|4,79|02.04" \
    "302-0000003-1000001|ItemFees|Commission|-4,00|02.04"

step="posted before"
run_without_window() {
    env -u DISPLAY HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/xdgdata" \
        XDG_RUNTIME_DIR="$tmp/runtime" LANG=C.UTF-8 "$saldino" --alle-buchen "$@"
}
run_without_window --belegkreis BANK "$tmp/reports/b.txt" >>"$tmp/saldino.log" 2>&1 ||
    fail "saldino --alle-buchen bucht b.txt nicht"

step="saldino start"
start_saldino "$tmp/reports/a.txt" "$tmp/reports/b.txt" "$tmp/reports/c.txt"
list=$(wait_window '^Abrechnungen$') || fail "die Liste 'Abrechnungen' erscheint nicht"

step="Alle neuen buchen"
xdotool windowfocus --sync "$list" || true
wait_for focused "$list" || fail "die Liste bekommt die Tastatur nicht"
keys alt+b
typed "AZ"
keys Tab space
three_bookings() { [ "$("$fibulon" --data "$tmp/data" --list | grep -c '^Buchung ')" = 3 ]; }
wait_for three_bookings || fail "nicht drei Buchungen im Stapel: $("$fibulon" --data "$tmp/data" --list)"
import -window root "$artifacts/${e2e_name}-liste.png" 2>/dev/null || true

step="batch"
listing=$("$fibulon" --data "$tmp/data" --list)
grep -q "^28.02.$year;.*(Teil 1 von 2, 02.$year)\";42,50;1360;" <<<"$listing" ||
    fail "Teil 1 fehlt: $listing"
grep -q "^15.03.$year;.*(Teil 2 von 2, 03.$year)\";59,50;1200;" <<<"$listing" ||
    fail "Teil 2 fehlt: $listing"
[ "$(grep -c 'Amazon-Abrechnung 31415926502' <<<"$listing")" = 1 ] || fail "b.txt nicht genau einmal: $listing"
! grep -q 'Amazon-Abrechnung 31415926503' <<<"$listing" || fail "c.txt wurde gebucht: $listing"

step="again without a window"
# One Saldino at a time: the one with the window ends first.
kill "$saldino_pid"
saldino_gone() { ! alive "$saldino_pid"; }
wait_for saldino_gone || fail "saldino endet nicht"
set +e
again=$(run_without_window "$tmp/reports")
code=$?
set -e
[ "$code" = 1 ] || fail "Exit-Code $code statt 1: $again"
grep -q '^Abrechnung 31415926503 .*: Rückfrage: ' <<<"$again" || fail "keine Rückfrage: $again"
[ "$("$fibulon" --data "$tmp/data" --list | grep -c '^Buchung ')" = 3 ] || fail "erneut gebucht"
log "a.txt in zwei Teilen gebucht, b.txt schon gebucht, c.txt mit Rückfrage"
