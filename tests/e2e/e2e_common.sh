# Shared start of the end-to-end runs, sourced by each script after it has
# set e2e_name: the arguments (SALDINO FIBULON [ARTIFACT_DIR]), a temporary
# folder, an Xvfb display of its own, a private session bus with fibulon
# registered and running, the helpers that start saldino, type and wait, and
# the clean-up that leaves a screenshot and the programs' output on failure.
saldino=$(realpath "$1")
fibulon=$(realpath "$2")
artifacts=$(realpath "${3:-.}")
tmp=$(mktemp -d "${TMPDIR:-/tmp}/saldino-${e2e_name}.XXXXXX")
step="start"
pids=()

log() { printf '%s: %s\n' "$e2e_name" "$*"; }
fail() {
    printf '%s: FAILED at "%s": %s\n' "$e2e_name" "$step" "$*" >&2
    exit 1
}

cleanup() {
    local status=$?
    if ((status != 0)); then
        if [ -n "${DISPLAY:-}" ]; then
            import -window root "$artifacts/${e2e_name}-failure.png" 2>/dev/null &&
                log "Bildschirmfoto: $artifacts/${e2e_name}-failure.png"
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

# How long one event may take (a window, the keyboard focus, a name on the
# bus, a process ending). The runs wait for the event itself; the limit only
# decides how long a broken run hangs before it fails. A loaded 2-core
# machine has needed far more than the few seconds a run takes alone.
event_limit=120

# Runs "$@" until it succeeds, at most event_limit seconds; polls every tenth
# of a second.
wait_for() {
    local deadline=$((SECONDS + event_limit))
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
wait_for test -s "$tmp/display" || fail "Xvfb meldet keinen Bildschirm"
export DISPLAY=":$(head -n1 "$tmp/display")"
wait_for xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Bildschirm $DISPLAY antwortet nicht"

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
wait_for test -s "$tmp/address" || fail "dbus-daemon meldet keine Adresse"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$tmp/address")

books=$tmp/books.ini
cat >"$books" <<'INI'
[Buchhaltung]
Buchungsjahr=aktuell
Waehrung=EUR

[Konten]
1200=Bank;2;5;0;0
1360=Geldtransit;2;5;0;0
1571=Abziehbare Vorsteuer 7 %;2;0;0;0
1576=Abziehbare Vorsteuer 19 %;2;0;0;0
1577=Abziehbare Vorsteuer nach § 13b UStG 19 %;2;0;0;0
1590=Durchlaufende Posten;2;0;0;0
1767=Umsatzsteuer aus im anderen EU-Land steuerpflichtigen Lieferungen (OSS);2;0;0;0
1771=Umsatzsteuer 7 %;2;0;0;0
1776=Umsatzsteuer 19 %;2;0;0;0
1787=Umsatzsteuer nach § 13b UStG 19 %;2;0;0;0
2150=Aufwendungen aus der Währungsumrechnung;1;0;0;0
2660=Erträge aus der Währungsumrechnung;1;0;0;0
2742=Versicherungsentschädigungen und Schadenersatzleistungen;1;0;0;0
3100=Fremdleistungen;1;0;0;0
3106=Fremdleistungen 19 % Vorsteuer;1;0;1;19;VSt
3123=Sonstige Leistungen eines im anderen EU-Land ansässigen Unternehmers 19 % Vorsteuer und 19 % Umsatzsteuer;1;0;1;19;13b1
3125=Leistungen ausländischer Unternehmer;1;0;1;19
4600=Werbekosten;1;0;0;0
8120=Steuerfreie Umsätze § 4 Nr. 1a UStG (Ausfuhr);0;0;0;0;Ausfuhr
8125=Steuerfreie innergemeinschaftliche Lieferungen § 4 Nr. 1b UStG;0;0;0;0;IGL
8300=Erlöse 7 % USt;0;0;1;7;USt
8320=Erlöse aus im anderen EU-Land steuerpflichtigen Lieferungen;0;0;1;0;OSS
8338=Erlöse aus im Drittland steuerbaren Leistungen, im Inland nicht steuerbare Umsätze;0;0;0;0
8339=Erlöse aus im anderen EU-Land steuerbaren Leistungen, im Inland nicht steuerbare Umsätze;0;0;0;0;NStb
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
wait_for host_running || fail "fibulon übernimmt den Namen Fibulon.Document nicht"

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

# --- Driving saldino ---------------------------------------------------------------
# Starts saldino on the private bus and display, with the arguments given
# (report files to import); its pid goes to saldino_pid.
start_saldino() {
    env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u SESSION_MANAGER \
        HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/xdgdata" \
        XDG_RUNTIME_DIR="$tmp/runtime" QT_QPA_PLATFORM=xcb LANG=C.UTF-8 \
        "$saldino" "$@" >>"$tmp/saldino.log" 2>&1 &
    saldino_pid=$!
    pids+=($saldino_pid)
}

# Waits until a visible window titled $1 exists that is not $2; prints its id.
# Fails the run as soon as saldino has ended.
wait_window() {
    local title=$1 except=${2:-none} id deadline=$((SECONDS + event_limit))
    while ((SECONDS <= deadline)); do
        alive "$saldino_pid" || fail "saldino hat sich beendet"
        for id in $(xdotool search --onlyvisible --name "$title" 2>/dev/null || true); do
            [ "$id" != "$except" ] && { echo "$id"; return 0; }
        done
        sleep 0.1
    done
    return 1
}
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
gone() { ! xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$1"; }
keys() { xdotool key --delay 60 "$@"; }
typed() { xdotool type --delay 60 -- "$1"; }

# --- The host's batch -----------------------------------------------------------
# The one booking both runs post (the sale "Bestellung 1" of 23,00 in circle
# AZ) must be fibulon's whole batch. The date picker shows the day saldino
# started, the host's field 2 is the posting day: either may have passed
# midnight during the run, so each may be the start day or today.
expect_the_one_booking() {
    local start_day=$1 end_day listing matched=0 booking_day posting_day
    step="batch"
    end_day=$(date +%d.%m.%Y)
    listing=$("$fibulon" --data "$tmp/data" --list) || fail "fibulon --list scheitert"
    expected() {
        printf 'Buchung 1: Belegkreis "AZ", Belegnummer 1, 3 Zeilen\n'
        printf '%s;%s;"AZ";1;"Amazon Auszahlung";16,86;1200;0;0;"";"";"EUR"\n' "$1" "$2"
        printf ';;"";;"Bestellung 1";23,00;;8400;0;"";"";"EUR"\n'
        printf ';;"";;"Gebühren Amazon";-6,14;;3100;0;"";"";"EUR"\n'
    }
    for booking_day in "$start_day" "$end_day"; do
        for posting_day in "$start_day" "$end_day"; do
            [ "$listing" = "$(expected "$booking_day" "$posting_day")" ] && matched=1
        done
    done
    if ((matched == 0)); then
        printf -- '--- erwartet:\n%s\n--- gebucht:\n%s\n' "$(expected "$start_day" "$end_day")" "$listing" >&2
        fail "der Buchungsstapel stimmt nicht"
    fi
}

# After `saldino REPORT`: closes the import box that comes up above the main
# window, chooses the document circle AZ, presses the post button (the tab
# order of keyboard_posting.sh: 1004 ... 1032, then 1025 1005 1006 1007
# 1002) and closes the message that answers.
close_import_box_and_post() {
    local main=$1 box
    step="import box"
    box=$(wait_window '.' "$main") || fail "keine Meldung nach dem Einlesen"
    xdotool windowfocus --sync "$box" || true
    wait_for focused "$box" || fail "die Meldung bekommt die Tastatur nicht"
    keys Return
    wait_for gone "$box" || fail "die Meldung schließt nicht"
    xdotool windowfocus --sync "$main" || true
    wait_for focused "$main" || fail "das Hauptfenster bekommt die Tastatur nicht"
    step="post"
    keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
    typed "AZ"
    keys Tab Tab Tab Tab Tab
    keys space
    box=$(wait_window '.' "$main") || fail "keine Meldung nach dem Buchen"
    wait_for focused "$box" || fail "die Meldung bekommt die Tastatur nicht"
    keys Return
    wait_for gone "$box" || fail "die Meldung schließt nicht"
}
