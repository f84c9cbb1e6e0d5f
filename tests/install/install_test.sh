#!/usr/bin/env bash
# cmake --install into a temporary prefix, then the installed programs run
# from there against a simulated keyboard: the commands on the PATH are links
# into lib/quorvane/, where each program finds its library and data files.
set -euo pipefail
build=$1
tmp=$(mktemp -d)
sim=""
cleanup() {
  [[ -n "$sim" ]] && kill "$sim" 2>/dev/null && wait "$sim" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
bin=$tmp/prefix/bin
for command in quorvane quorvanectl quorvane-simkbd; do
  [[ -L "$bin/$command" && -x "$bin/$command" ]] || fail "$command is not on the PATH"
done
[[ -f "$tmp/prefix/lib/udev/rules.d/60-quorvane.rules" ]] || fail "no udev rule"
grep -q 'ATTRS{idVendor}=="0c45", ATTRS{idProduct}=="5004", TAG+="uaccess"' \
  "$tmp/prefix/lib/udev/rules.d/60-quorvane.rules" || fail "the rule is not the keyboard's"
grep -Eq 'MODE|GROUP' "$tmp/prefix/lib/udev/rules.d/60-quorvane.rules" && fail "the rule sets a mode or group"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net \
    "$tmp/prefix/share/metainfo/org.quorvane.Quorvane.metainfo.xml" >/dev/null || fail "AppStream"
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$tmp/prefix/share/applications/quorvane.desktop" || fail "desktop entry"
fi

# The man page and the completion speak the window's words.
page=$tmp/prefix/share/man/man1/quorvanectl.1.gz
[[ -f "$page" ]] || fail "no man page for quorvanectl"
for words in 'profile (1, 2 or 3)' 'polling\-rate' '1000|500|250|125' 'numbered 1 to 10' \
  'now selects the window'; do
  gzip -dc "$page" | tr '\n' ' ' | grep -qF -- "$words" || fail "the man page lacks '$words'"
done
completion=$tmp/prefix/share/bash-completion/completions/quorvanectl
[[ -f "$completion" ]] || fail "no bash completion"
# Completes as bash would, with bash-completion's helper stood in for.
complete_words() {
  PATH=$bin:$PATH bash -c '
    source "$1"; shift
    _init_completion() { cur=${COMP_WORDS[COMP_CWORD]}; prev=${COMP_WORDS[COMP_CWORD-1]};
                         words=("${COMP_WORDS[@]}"); cword=$COMP_CWORD; }
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _quorvanectl; echo "${COMPREPLY[*]}"' \
    _ "$completion" quorvanectl "$@"
}
[[ "$(complete_words profile '')" == "1 2 3 --help" ]] || fail "completion of profile"
[[ "$(complete_words keys --profile '')" == "1 2 3" ]] || fail "completion of --profile"
[[ "$(complete_words lighting set --polling-rate '')" == "1000 500 250 125" ]] ||
  fail "completion of --polling-rate"
[[ "$(complete_words lighting set --effect Rea)" == 'Reactive Reactive\ Ripple' ]] ||
  fail "completion of --effect: $(complete_words lighting set --effect Rea)"
[[ "$(complete_words assign 'Left\ S')" == 'Left\ Shift' ]] || fail "completion of a key"
[[ "$(complete_words assign A media:Vol)" == 'media:Volume\ - media:Volume\ +' ]] ||
  fail "completion of media:"

export CORVIAL_SIM_DIR=$tmp/sim XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data \
  XDG_RUNTIME_DIR=$tmp/run QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$tmp/run"
"$bin/quorvane-simkbd" --dir "$tmp/sim" --name kbd --state "$tmp/kbd.state" &
sim=$!
for _ in $(seq 100); do [[ -S "$tmp/sim/.kbd.control" ]] && break; sleep 0.05; done

"$bin/quorvanectl" info | grep -qi "firmware version" || fail "quorvanectl info"
if "$bin/quorvanectl" doctor --help >/dev/null 2>&1; then
  "$bin/quorvanectl" doctor >"$tmp/doctor.txt" || { cat "$tmp/doctor.txt"; fail "doctor"; }
fi

# The tray program opens its window on the keyboard from there (its skin,
# language and library found in lib/quorvane/) ...
timeout 60 "$bin/quorvane" --screenshot "$tmp/window.png" || fail "quorvane --screenshot"
[[ "$(head -c 8 "$tmp/window.png" | od -An -tx1 | tr -d ' ')" == 89504e470d0a1a0a ]] ||
  fail "no picture of the window"
# ... and starts into the tray and closes when told.
"$bin/quorvane" --start &
program=$!
# --kill ends quietly when no program runs yet: it is sent once this one
# listens.
for _ in $(seq 200); do
  [[ -n "$(find "$tmp/run" -name '*.socket' -type s 2>/dev/null)" ]] && break
  sleep 0.05
done
"$bin/quorvane" --kill >/dev/null 2>&1 || fail "quorvane --kill"
for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program" 2>/dev/null; then
  kill "$program"
  fail "quorvane did not close when told"
fi
wait "$program" || fail "quorvane ended with status $?"
echo "installed programs ran from $tmp/prefix"
