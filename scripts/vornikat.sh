# Lets `vornikat` receive its file patterns unexpanded in bash and zsh, so that
# `vornikat *.DAT -s` works as it does under DOS: the program matches the
# pattern itself, against DOS names, instead of the shell handing it a list.
#
# Use:   source /path/to/vornikat.sh      (e.g. from ~/.bashrc or ~/.zshrc)
#
# The program run is $VORNIKAT_PROGRAM when set; otherwise `vornikat` along
# PATH; otherwise the build/vornikat beside this script's folder, if present.
# Quoting the pattern ('*.DAT') still works, with or without this snippet.

if [ -n "${ZSH_VERSION-}" ]; then
  # shellcheck disable=SC2296,SC2298  # zsh's own expansion: this file's folder
  _vornikat_here=${${(%):-%x}:A:h}
elif [ -n "${BASH_VERSION-}" ]; then
  _vornikat_here=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
else
  _vornikat_here=.
fi

# The program file along PATH, never the alias below.
_vornikat_on_path() {
  if [ -n "${ZSH_VERSION-}" ]; then
    whence -p vornikat
  else
    type -P vornikat
  fi
}

_vornikat_program() {
  if [ -n "${VORNIKAT_PROGRAM-}" ]; then
    printf '%s\n' "$VORNIKAT_PROGRAM"
  elif ! _vornikat_on_path 2>/dev/null; then
    printf '%s\n' "$_vornikat_here/../build/vornikat"
  fi
}

if [ -n "${ZSH_VERSION-}" ]; then
  # zsh has a precommand modifier for exactly this.
  _vornikat_run() { command -- "$(_vornikat_program)" "$@"; }
  alias vornikat='noglob _vornikat_run'
elif [ -n "${BASH_VERSION-}" ]; then
  # An alias is the only thing that acts before bash expands the arguments:
  # it puts two commands where the user wrote one, `_vornikat_glob_off;
  # _vornikat_run ARGS`. The first turns globbing off (unless it was off) in
  # the shell that runs it and notes that shell's $BASHPID; the second runs
  # the program where that note is its own or its parent's, and puts globbing
  # back. What the line around the call does to the two halves:
  # - after && or || whose left side decided not to run it, neither half acts
  #   in the first: the second keeps the list's status and does nothing, as
  #   the skipped call would have;
  # - a pipeline out of it or `&` runs the second half in a child, which has
  #   the arguments unexpanded: it runs the program there; the calling shell
  #   puts globbing back before its next command (a DEBUG trap, set at the
  #   first call, which runs the user's own DEBUG trap too);
  # - a pipeline into it runs the first half in a child and the second in the
  #   shell, after expanding the patterns: the child says so on standard error
  #   as it ends, with status 2 for the pipeline, and nothing runs;
  # - assignments before it (`VORNIKAT_DRIVE_C=... vornikat`) reach the first
  #   half alone: it compares the exported variables it sees with those the
  #   alias saw before them, and the second half exports the difference to
  #   the program;
  # - `!` negates the first half alone: the second sees it and runs nothing;
  # - `time` times the first half alone: the run is right, the time is not.
  # A DEBUG trap must leave $_ as it found it, as `mkdir D && cd $_` needs.
  _vornikat_refusal='vornikat: bash expanded the patterns or would lose the status here; nothing was run: quote the patterns'
  _vornikat_glob_owner=
  _vornikat_glob_changed=
  _vornikat_orphan=
  _vornikat_user_debug_trap=
  _vornikat_debug_trap="trap -- '_vornikat_debug_step \"\$_\"' DEBUG"
  _vornikat_assignments=()
  # Each exported variable as NAME=value, quoted for the shell, one a line.
  _vornikat_exports() {
    local name
    while IFS= read -r name; do
      [ "$name" = _ ] || printf '%s=%q\n' "$name" "${!name}"
    done < <(compgen -e)
  }
  # The exported variables that differ from the lines of $1: the assignments
  # written before the call.
  _vornikat_note_assignments() {
    local line
    _vornikat_assignments=()
    while IFS= read -r line; do
      case $'\n'$1$'\n' in
        *$'\n'"$line"$'\n'*) ;;
        *) _vornikat_assignments+=("$line") ;;
      esac
    done < <(_vornikat_exports)
  }
  _vornikat_glob_off() {
    _vornikat_note_assignments "$2"
    _vornikat_glob_owner=$BASHPID
    if [ "$BASHPID" != "$$" ]; then
      # A child: if no second half runs here, the call was split by a pipe.
      _vornikat_orphan=$BASHPID
      trap '_vornikat_orphan_check' EXIT
    fi
    case $- in
      *f*) _vornikat_glob_changed= ;;
      *)
        _vornikat_glob_changed=1
        set -f
        ;;
    esac
    # The shell's DEBUG trap, which a function cannot see, comes from the alias.
    local current=$1
    [ "$current" = "$_vornikat_debug_trap" ] || _vornikat_user_debug_trap=$current
    trap '_vornikat_debug_step "$_"' DEBUG
  }
  _vornikat_orphan_check() {
    if [ "$_vornikat_orphan" = "$BASHPID" ]; then
      printf '%s\n' "$_vornikat_refusal" >&2
      exit 2
    fi
  }
  # Runs before each command: the first one in the shell that turned globbing
  # off that is not the second half puts globbing back. Then the user's trap.
  _vornikat_debug_step() {
    case ${FUNCNAME[1]-}:$BASH_COMMAND in
      _vornikat_*:*) ;;
      *:_vornikat_run*) _vornikat_orphan= ;;  # the second half follows in this shell
      *) _vornikat_glob_restore ;;
    esac
    if [ -n "$_vornikat_user_debug_trap" ]; then
      eval "set -- \"\$1\" ${_vornikat_user_debug_trap#trap -- }"
      : "$1"
      eval "$2"
    fi
    : "$1"
  }
  _vornikat_glob_restore() {
    [ -n "$_vornikat_glob_owner" ] && [ "$_vornikat_glob_owner" = "$BASHPID" ] || return 0
    _vornikat_glob_owner=
    if [ -n "$_vornikat_glob_changed" ]; then
      _vornikat_glob_changed=
      set +f
    fi
  }
  _vornikat_run() {
    local status=$? previous=$_
    if [ -z "$_vornikat_glob_owner" ]; then
      # The first half did not run in this shell: the list skipped the call,
      # or a pipe took the first half into a child, which says so.
      : "$previous"
      return "$status"
    fi
    if [ "$status" != 0 ] && [ "$_vornikat_glob_owner" = "$BASHPID" ]; then
      _vornikat_orphan=
      _vornikat_glob_restore
      printf '%s\n' "$_vornikat_refusal" >&2
      return 2
    fi
    _vornikat_glob_owner=$BASHPID  # in a child of the shell that turned globbing off
    _vornikat_orphan=
    local assignment
    for assignment in "${_vornikat_assignments[@]}"; do
      eval "local -x $assignment"
    done
    _vornikat_assignments=()
    command -- "$(_vornikat_program)" "$@"
    status=$?
    _vornikat_glob_restore
    return "$status"
  }
  # Scripts that source this file get the alias too.
  shopt -s expand_aliases
  alias vornikat='_vornikat_glob_off "$(trap -p DEBUG)" "$(_vornikat_exports)"; _vornikat_run'
  case ";${PROMPT_COMMAND-};" in
    *";_vornikat_glob_restore;"*) ;;
    *) PROMPT_COMMAND="_vornikat_glob_restore${PROMPT_COMMAND:+;$PROMPT_COMMAND}" ;;
  esac
fi
