#!/usr/bin/env bash
# Drives interactive bash and zsh in a terminal (tmux) with vornikat's
# completion loaded, types the start of each case, presses Tab and reads the
# screen: the line must become the completion, or the list shown must hold
# the candidates.
#   tests/completion/completion_test.sh SOURCE_DIR
set -uo pipefail
source=$(realpath "${1:-$(dirname "$0")/../..}")
for tool in tmux bash zsh; do
  command -v "$tool" >/dev/null || { echo "completion test: $tool is not installed" >&2; exit 1; }
done
work=$(mktemp -d)
# A server of its own for each shell: a new session on a server that is still
# shutting down would end with it.
socket=
trap 'for shell in bash zsh; do tmux -L "vornikat-completion-$$-$shell" kill-server 2>/dev/null; done; rm -rf "$work"' EXIT
mkdir -p "$work/folder/sub" "$work/d"
touch "$work/folder/Report.txt" "$work/folder/LONGNAME.TEXT" "$work/folder/.hidden"
prompt='READY> '

cat >"$work/bashrc" <<RC
PS1='$prompt'
bind 'set bell-style none'
source '$source/scripts/completion/vornikat.bash'
RC
cat >"$work/zshrc" <<RC
PS1='$prompt'
unsetopt beep
fpath=('$source/scripts/completion' \$fpath)
autoload -Uz compinit && compinit -u -D
RC
declare -A start=(
  [bash]="bash --noprofile --rcfile $work/bashrc -i"
  [zsh]="env ZDOTDIR=$work/zdot zsh -i"
)
mkdir -p "$work/zdot" && cp "$work/zshrc" "$work/zdot/.zshrc"

screen() { tmux -L "$socket" capture-pane -p -t test; }

# expect SHELL TYPED TABS PATTERN: after TYPED, TABS Tab presses and a mark
# (@, which shows a blank the completion put at the end), some line of the
# screen matches PATTERN (an extended regular expression).
failures=0
expect() {
  local shell=$1 typed=$2 tabs=$3 pattern=$4 tries
  tmux -L "$socket" send-keys -t test C-c
  tmux -L "$socket" send-keys -t test clear Enter
  sleep 0.3
  tmux -L "$socket" send-keys -t test -l "$typed"
  for ((i = 0; i < tabs; i++)); do
    sleep 0.3
    tmux -L "$socket" send-keys -t test Tab
  done
  sleep 0.3
  tmux -L "$socket" send-keys -t test -l @
  for ((tries = 0; tries < 30; tries++)); do
    sleep 0.2
    if screen | grep -Eq -- "$pattern"; then
      echo "ok   $shell: '$typed' + $tabs Tab"
      return
    fi
  done
  echo "FAIL $shell: '$typed' + $tabs Tab: no line matches /$pattern/; the screen:"
  screen | sed '/^$/d; s/^/    /'
  failures=$((failures + 1))
}

for shell in bash zsh; do
  socket=vornikat-completion-$$-$shell
  (cd "$work/folder" && tmux -L "$socket" new-session -d -s test -x 160 -y 40 \
    "env -i HOME=$work TERM=xterm PATH=/usr/bin:/bin VORNIKAT_DRIVE_D=$work/d ${start[$shell]}")
  for ((tries = 0; tries < 50; tries++)); do
    screen | grep -q "^$prompt" && break
    sleep 0.2
  done
  expect "$shell" "vornikat --pre" 1 "^${prompt}vornikat --preview @$"
  expect "$shell" "vornikat --jo" 1 "^${prompt}vornikat --journal=@$"
  expect "$shell" "vornikat --mk" 1 "^${prompt}vornikat --mkdir @$"
  expect "$shell" "vornikat --veri" 1 "^${prompt}vornikat --verify=content @$"
  expect "$shell" "vornikat --date=y" 1 "^${prompt}vornikat --date=yesterday @$"
  expect "$shell" "vornikat /s -d:m" 2 "mdy .*myd|myd .*mdy"
  expect "$shell" "vornikat -s -p:" 2 "C: .*D:"
  expect "$shell" "vornikat rep" 1 "^${prompt}vornikat REPORT\.TXT @$"
  expect "$shell" "vornikat su" 1 "^${prompt}vornikat SUB/@$"
  expect "$shell" "vornikat -s LONG" 2 "^${prompt}vornikat -s LONG@$"
done
[ "$failures" -eq 0 ] || { echo "$failures completion case(s) failed"; exit 1; }
echo "completion test: every case passed in bash and zsh"
