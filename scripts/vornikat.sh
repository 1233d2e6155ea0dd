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
  # it turns globbing off, and the function it calls turns it back on (unless
  # it was already off). A call inside a pipeline runs in a subshell, so the
  # next prompt also puts globbing back.
  #
  # The alias puts two commands where the user wrote one, so after && or ||
  # (`[ -d OUT ] && vornikat *.DAT -s -p:OUT`) the list skips only the first.
  # The function then sees that the command just before it was not the glob
  # switch, and does what the skipped call would have done: nothing, keeping
  # the status that the list had, so that a later && or || acts as written.
  # A DEBUG trap must leave $_ as it found it, as `mkdir D && cd $_` needs too.
  # A `!` or `time` written before the call acts on the glob switch alone.
  _vornikat_glob_pending=
  _vornikat_glob_off() {
    case $- in
      *f*) ;;
      *) _vornikat_glob_pending=1; set -f ;;
    esac
  }
  _vornikat_glob_restore() {
    if [ -n "$_vornikat_glob_pending" ]; then
      _vornikat_glob_pending=
      set +f
    fi
  }
  _vornikat_run() {
    local status=$? previous=$_
    if [ "$previous" != _vornikat_glob_off ]; then
      _vornikat_glob_restore
      return "$status"
    fi
    command -- "$(_vornikat_program)" "$@"
    status=$?
    _vornikat_glob_restore
    return "$status"
  }
  # Scripts that source this file get the alias too.
  shopt -s expand_aliases
  alias vornikat='_vornikat_glob_off; _vornikat_run'
  case ";${PROMPT_COMMAND-};" in
    *";_vornikat_glob_restore;"*) ;;
    *) PROMPT_COMMAND="_vornikat_glob_restore${PROMPT_COMMAND:+;$PROMPT_COMMAND}" ;;
  esac
fi
