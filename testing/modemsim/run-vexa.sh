#!/bin/sh
# Starts the program as `make run` does: usage run-vexa.sh BUILD_DIR [program arguments].
#
# With a USB modem device present (ttyUSB*, ttyACM*) the program runs as it is, on the user's data
# folder. Without one it would stop at once with "No modem detected", so a newcomer could try
# nothing: the modem simulator then plays the modem, as COM1 of a data folder of its own
# (BUILD_DIR/try-data), and the program runs there. The program's own tests start it through this
# script too; they give their own data folder (VEXA_TRY_DATA) and device list (VEXA_TTY_CLASS).
set -u

build=${1:?usage: run-vexa.sh BUILD_DIR [program arguments]}
shift
program="$build/src/app/vexa"
simulator="$build/testing/modemsim/vexa-modemsim"
sources=$(cd "$(dirname "$0")/../.." && pwd)

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "vexa: no display found, running offscreen" >&2
    QT_QPA_PLATFORM=offscreen
    export QT_QPA_PLATFORM
fi

ttys=${VEXA_TTY_CLASS:-/sys/class/tty}
for device in "$ttys"/ttyUSB* "$ttys"/ttyACM*; do
    [ -e "$device" ] && exec "$program" "$@"
done

data=${VEXA_TRY_DATA:-$build/try-data}
mkdir -p "$data" || exit 1
data=$(cd "$data" && pwd)
link="$data/modem"
control="$data/modem.ctl"
# The program writes its default files only where none is; EIM.ini is given here first, so it
# maps COM1 to the simulator's link, which stays the same from run to run.
[ -f "$data/EIM.ini" ] || cp "$sources/src/app/defaults/EIM.ini" "$data/EIM.ini" || exit 1
if ! grep -qi '^COM1=' "$data/EIM.ini"; then
    if grep -qi '^\[SerialPorts\]' "$data/EIM.ini"; then
        sed -i "/^\[SerialPorts\]/I a COM1=$link" "$data/EIM.ini"
    else
        printf '\n[SerialPorts]\nCOM1=%s\n' "$link" >>"$data/EIM.ini"
    fi
fi

rm -f "$data/modemsim.out"
"$simulator" --link "$link" --control "$control" >"$data/modemsim.out" 2>&1 &
sim=$!
# The simulator prints its device once it is ready.
tries=0
until [ -s "$data/modemsim.out" ]; do
    if ! kill -0 "$sim" 2>/dev/null || [ "$tries" -ge 100 ]; then
        echo "vexa: the modem simulator did not start:" >&2
        cat "$data/modemsim.out" >&2
        kill "$sim" 2>/dev/null
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.1
done

cat >&2 <<EOF
vexa: no modem device found: running on $data with the modem simulator as its modem (COM1).
vexa: send it an SMS:   echo 'sms from=+4512345678 text=Hello' > $control
vexa: see what it sent: echo sent > $control; cat $data/modemsim.out
EOF

"$program" --data "$data" "$@" &
vexa=$!
# A stop asked of this script is the program's: it runs its shutdown, then the simulator goes.
trap 'kill -TERM "$vexa" 2>/dev/null' INT TERM HUP
status=0
while kill -0 "$vexa" 2>/dev/null; do
    wait "$vexa"
    status=$?
done
kill "$sim" 2>/dev/null
wait "$sim" 2>/dev/null
exit "$status"
