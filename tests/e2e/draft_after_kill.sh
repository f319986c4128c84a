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

saldino=$(realpath "$1")
fibulon=$(realpath "$2")
artifacts=$(realpath "${3:-.}")
tmp=$(mktemp -d "${TMPDIR:-/tmp}/saldino-draft.XXXXXX")
step="start"
pids=()

log() { printf 'draft_after_kill: %s\n' "$*"; }
fail() {
    printf 'draft_after_kill: FAILED at "%s": %s\n' "$step" "$*" >&2
    exit 1
}

cleanup() {
    local status=$?
    if ((status != 0)); then
        if [ -n "${DISPLAY:-}" ]; then
            import -window root "$artifacts/draft_after_kill-failure.png" 2>/dev/null &&
                log "Bildschirmfoto: $artifacts/draft_after_kill-failure.png"
        fi
        for f in saldino.log fibulon.log xvfb.log dbus.log; do
            [ -s "$tmp/$f" ] && { echo "--- $f"; cat "$tmp/$f"; } >&2
        done
    fi
    # Newest first: saldino before fibulon before the bus before the display.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill -9 "${pids[i]}" 2>/dev/null || true; done
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null || true; done
    rm -rf "$tmp"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Runs "$@" until it succeeds, at most $1 seconds.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

alive() { kill -0 "$1" 2>/dev/null; }

# --- Display ---------------------------------------------------------------
step="Xvfb"
# -displayfd picks a free display number, so parallel runs cannot collide.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
pids+=($!)
wait_for 20 test -s "$tmp/display" || fail "Xvfb meldet keinen Bildschirm"
export DISPLAY=":$(head -n1 "$tmp/display")"
wait_for 20 xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Bildschirm $DISPLAY antwortet nicht"

# --- Private session bus with fibulon ----------------------------------------
step="bus"
mkdir -p "$tmp/services" "$tmp/data" "$tmp/home" "$tmp/config" "$tmp/xdgdata" "$tmp/runtime"
chmod 700 "$tmp/runtime"
cat >"$tmp/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$tmp</listen>
  <servicedir>$tmp/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$tmp/bus.conf" --nofork --print-address=3 3>"$tmp/address" >"$tmp/dbus.log" 2>&1 &
pids+=($!)
wait_for 20 test -s "$tmp/address" || fail "dbus-daemon meldet keine Adresse"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$tmp/address")

books=$tmp/books.ini
cat >"$books" <<'INI'
[Buchhaltung]
Buchungsjahr=aktuell
Waehrung=EUR

[Konten]
1200=Bank;2;5;0;0
3100=Fremdleistungen;1;0;0;0
3125=Leistungen ausländischer Unternehmer;1;0;1;19
8400=Erlöse 19 % USt;0;0;1;19

[Belegkreise]
AZ=1
BANK=1
KA=1
INI
cat >"$tmp/services/Fibulon.Document.service" <<SERVICE
[D-BUS Service]
Name=Fibulon.Document
Exec="$fibulon" --books "$books" --data "$tmp/data"
SERVICE

host_running() {
    dbus-send --session --dest=org.freedesktop.DBus --type=method_call --print-reply \
        /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:Fibulon.Document \
        2>/dev/null | grep -q 'boolean true'
}

step="fibulon"
"$fibulon" --books "$books" --data "$tmp/data" >"$tmp/fibulon.log" 2>&1 &
fibulon_pid=$!
pids+=($fibulon_pid)
wait_for 20 host_running || fail "fibulon übernimmt den Namen Fibulon.Document nicht"

# --- Saldino -------------------------------------------------------------------
# Settings of our own, so that the amounts below do not depend on the
# defaults shipped beside the program: VAT 15,00, fixed fee 0,99.
step="settings"
settings_dir="$tmp/config/Fibulon/module/Amazon® Marketplace® Saldino"
mkdir -p "$settings_dir"
cat >"$settings_dir/settings.ini" <<'INI'
[Amazon® Marketplace® Saldino]
USt_Luxemburg=15,00
Feste_Gebühr_pro_Verkauf=0,99
Gegenkontonr_Amazongebühren_USt-Id=3125
Gegenkontonr_Amazongebühren=3100
Geldkonto=1200
Ich_habe_eine_USt-Id=0
Ich_bin_Powerseller=0

[Eingabe Einzelproduktverkauf]
Erlöskonto/Debitor=8400
Vorauswahl_Produktkategorie_0=Bücher|1,01|15,00|3,00|0
INI

draft=$tmp/xdgdata/saldino/entwurf.json

# Starts saldino on the private bus and display; its pid goes to saldino_pid.
start_saldino() {
    env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u SESSION_MANAGER \
        HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/xdgdata" \
        XDG_RUNTIME_DIR="$tmp/runtime" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 \
        "$saldino" >>"$tmp/saldino.log" 2>&1 &
    saldino_pid=$!
    pids+=($saldino_pid)
}

# Waits until a visible window titled $2 exists that is not $3; prints its id.
wait_window() {
    local seconds=$1 title=$2 except=${3:-none} id deadline=$((SECONDS + $1))
    while ((SECONDS <= deadline)); do
        alive "$saldino_pid" || fail "saldino hat sich beendet"
        for id in $(xdotool search --onlyvisible --name "$title" 2>/dev/null || true); do
            [ "$id" != "$except" ] && { echo "$id"; return 0; }
        done
        sleep 0.1
    done
    return 1
}
height() { xdotool getwindowgeometry --shell "$1" | sed -n 's/^HEIGHT=//p'; }
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
gone() { ! xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$1"; }
keys() { xdotool key --delay 60 "$@"; }
typed() { xdotool type --delay 60 -- "$1"; }
take_keyboard() {
    xdotool windowfocus --sync "$1" || true
    wait_for 10 focused "$1" || fail "das Fenster $1 bekommt die Tastatur nicht"
}

# --- First session: typing, then killed ----------------------------------------
step="first start"
start_day=$(date +%d.%m.%Y)
start_saldino
main=$(wait_window 30 '^Saldino für Amazon') || fail "das Hauptfenster erscheint nicht"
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
sale=$(wait_window 20 '^Eingabe Einzelproduktverkauf') || fail "der Einzelverkauf-Dialog erscheint nicht"
take_keyboard "$sale"
enter_sale_fields "Bestellung 1"
keys Return
wait_for 20 gone "$sale" || fail "der Einzelverkauf-Dialog schließt nicht"
take_keyboard "$main"

step="second sale, killed while typing"
keys space # "Neuer Verkauf" still has the focus
sale=$(wait_window 20 '^Eingabe Einzelproduktverkauf' "$sale") || fail "der zweite Einzelverkauf-Dialog erscheint nicht"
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
ls "$tmp/xdgdata/saldino" | grep -vqx 'entwurf.json' && fail "Reste neben dem Entwurf: $(ls "$tmp/xdgdata/saldino")"

# --- Second session: offered, restored, posted --------------------------------
step="second start"
start_saldino
box=$(wait_window 30 '.') || fail "keine Frage beim zweiten Start"
(($(height "$box") < 300)) || fail "das erste Fenster ist keine Frage"
take_keyboard "$box"
keys Return # "Ja" is the default button
main=$(wait_window 30 '^Saldino für Amazon' "$box") || fail "das Hauptfenster erscheint nicht"
wait_for 20 gone "$box" || fail "die Frage schließt nicht"
take_keyboard "$main"

step="post the restored sale"
# From 1003 to the post button: 1004 ... 1007, then 1002 (1008 and 1009 are
# disabled without a selection).
keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
keys space
box=$(wait_window 20 '.' "$main") || fail "keine Meldung nach dem Buchen"
take_keyboard "$box"
keys Return
wait_for 20 gone "$box" || fail "die Meldung schließt nicht"
wait_for 10 test ! -e "$draft" || fail "der Entwurf bleibt nach dem Buchen liegen"
kill -9 "$saldino_pid"
wait "$saldino_pid" 2>/dev/null || true

# --- The host's batch -----------------------------------------------------------
step="batch"
end_day=$(date +%d.%m.%Y)
listing=$("$fibulon" --data "$tmp/data" --list) || fail "fibulon --list scheitert"
expected() {
    printf 'Buchung 1: Belegkreis "AZ", Belegnummer 1, 3 Zeilen\n'
    printf '%s;%s;"AZ";1;"Amazon Auszahlung";16,86;1200;0;0;"";"";"EUR"\n' "$1" "$2"
    printf ';;"";;"Bestellung 1";23,00;;8400;0;"";"";"EUR"\n'
    printf ';;"";;"Gebühren Amazon";-6,14;;3100;0;"";"";"EUR"\n'
}
matched=0
for booking_day in "$start_day" "$end_day"; do
    for posting_day in "$start_day" "$end_day"; do
        [ "$listing" = "$(expected "$booking_day" "$posting_day")" ] && matched=1
    done
done
if ((matched == 0)); then
    printf -- '--- erwartet:\n%s\n--- gebucht:\n%s\n' "$(expected "$start_day" "$end_day")" "$listing" >&2
    fail "der Buchungsstapel stimmt nicht"
fi
log "wiederhergestellt und gebucht wie erwartet"
