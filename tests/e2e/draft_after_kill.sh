#!/usr/bin/env bash
# Nothing typed is lost: the real saldino program is killed (SIGKILL) while
# the user is typing the second product sale; the next start offers the
# unposted work, "Ja" brings it back, and posting it puts exactly the first
# sale, the payout, the document circle and the main text into the batch.
#
#   draft_after_kill.sh SALDINO FIBULON [ARTIFACT_DIR]
#
# Everything runs in a temporary folder: an Xvfb display of its own (no
# window manager), a private session bus with fibulon registered and running
# on books of the current year, and a home, configuration and data folder for
# saldino. On failure a screenshot and the programs' output land in
# ARTIFACT_DIR (default: the current folder).
set -euo pipefail

e2e_name=draft_after_kill
source "$(dirname "${BASH_SOURCE[0]}")/e2e_common.sh"

draft=$tmp/xdgdata/saldino/entwurf.json

height() { xdotool getwindowgeometry --shell "$1" | sed -n 's/^HEIGHT=//p'; }
take_keyboard() {
    xdotool windowfocus --sync "$1" || true
    wait_for focused "$1" || fail "das Fenster $1 bekommt die Tastatur nicht"
}

# --- First session: typing, then killed ----------------------------------------
step="first start"
start_day=$(date +%d.%m.%Y)
start_saldino
main=$(wait_window '^Saldino für Amazon') || fail "das Hauptfenster erscheint nicht"
take_keyboard "$main"
[ ! -e "$draft" ] || fail "ein Entwurf liegt schon vor der ersten Eingabe vor"

# Tab order from 1003: 1004 1013 1014 1015 1010 1031 1017 1018 1040 1026 1032 1025
# 1005 1006 1007. One sale of 23,00 gross and 5,00 fees with the fixed fee of
# 1,14 leaves 0,00 for a payout of 16,86.
step="payout, circle, main text"
keys Tab Tab Tab Tab Tab # 1010
typed "16,86"
keys Tab Tab Tab Tab Tab Tab # 1031 1017 1018 1040 1026 1032
typed "AZ"
keys Tab                 # 1025
typed "Amazon Auszahlung"

enter_sale_fields() {
    keys Tab   # 1020 closing fee
    typed "1,35"
    keys Tab Tab # 1021, 1026 commission
    typed "15,00"
    keys Tab   # 1022 shipping
    typed "3,00"
    keys Tab   # 1019 price
    typed "20,00"
    keys Tab   # 1025 text
    typed "$1"
    keys Tab   # 1023 account
    typed "8400"
}

step="first sale"
keys Tab Tab Tab # 1005 1006 1007 "Neuer Verkauf"
keys space
sale=$(wait_window '^Eingabe Einzelproduktverkauf') || fail "der Einzelverkauf-Dialog erscheint nicht"
take_keyboard "$sale"
enter_sale_fields "Bestellung 1"
keys Return
wait_for gone "$sale" || fail "der Einzelverkauf-Dialog schließt nicht"
take_keyboard "$main"

step="second sale, killed while typing"
keys space # "Neuer Verkauf" still has the focus
sale=$(wait_window '^Eingabe Einzelproduktverkauf' "$sale") || fail "der zweite Einzelverkauf-Dialog erscheint nicht"
take_keyboard "$sale"
keys Tab
typed "2,0"
kill -9 "$saldino_pid"
wait "$saldino_pid" 2>/dev/null || true

step="draft on disk"
[ -s "$draft" ] || fail "kein Entwurf nach dem Abbruch"
grep -q '"ueberwiesen": "16,86"' "$draft" || fail "der Entwurf hat die Auszahlung nicht: $(cat "$draft")"
[ "$(grep -c '"buchungstext"' "$draft")" = 1 ] || fail "der Entwurf hat nicht genau einen Verkauf: $(cat "$draft")"
grep -q '"buchungstext": "Bestellung 1"' "$draft" || fail "der Entwurf hat den Verkauf nicht: $(cat "$draft")"
# No temporary file of the draft is left; the lock file of the single
# instance stays behind a killed program (the next start takes it over).
ls "$tmp/xdgdata/saldino" | grep -vqx -e 'entwurf.json' -e 'saldino.lock' && fail "Reste neben dem Entwurf: $(ls "$tmp/xdgdata/saldino")"

# --- Second session: offered, restored, posted --------------------------------
step="second start"
start_saldino
box=$(wait_window '.') || fail "keine Frage beim zweiten Start"
(($(height "$box") < 300)) || fail "das erste Fenster ist keine Frage"
take_keyboard "$box"
keys Return # "Ja" is the default button
main=$(wait_window '^Saldino für Amazon' "$box") || fail "das Hauptfenster erscheint nicht"
wait_for gone "$box" || fail "die Frage schließt nicht"
take_keyboard "$main"

step="post the restored sale"
# From 1003 to the post button: 1004 ... 1007, then 1002 (1008 and 1009 are
# disabled without a selection).
keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
keys space
box=$(wait_window '.' "$main") || fail "keine Meldung nach dem Buchen"
take_keyboard "$box"
keys Return
wait_for gone "$box" || fail "die Meldung schließt nicht"
wait_for test ! -e "$draft" || fail "der Entwurf bleibt nach dem Buchen liegen"
kill -9 "$saldino_pid"
wait "$saldino_pid" 2>/dev/null || true

expect_the_one_booking "$start_day"
log "wiederhergestellt und gebucht wie erwartet"
