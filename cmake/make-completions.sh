#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The MIDI authors
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Writes bash, zsh and fish completions for a program from its own --help
# (and each subcommand's --help), so that they follow its options.
# Usage: make-completions.sh PROGRAM NAME OUTDIR
#   OUTDIR/NAME (bash), OUTDIR/_NAME (zsh), OUTDIR/NAME.fish (fish)
set -euo pipefail
program=$1 name=$2 out=$3
mkdir -p "$out"

# One line per option of a help text: NAME<TAB>VALUE<TAB>CHOICES<TAB>TEXT, where
# VALUE is 1 when the option takes a value and CHOICES lists allowed values
# ("-" for none: read would run empty fields between tabs together).
options_of() {
  awk '
    /^[[:space:]]+-/ {
      line = $0; sub(/^[[:space:]]+/, "", line)
      text = ""
      if (match(line, /   */)) { text = substr(line, RSTART + RLENGTH); line = substr(line, 1, RSTART - 1) }
      value = 0; choices = "-"
      if (match(line, /\{[^}]*\}/)) { choices = substr(line, RSTART + 1, RLENGTH - 2); gsub(/,/, " ", choices) }
      n = split(line, words, / +/); names = ""
      for (i = 1; i <= n; i++) {
        if (words[i] ~ /^-/) names = names "," words[i]; else if (words[i] != "") value = 1
      }
      n = split(names, parts, /,+/)
      if (text == "") text = "-"
      for (i = 1; i <= n; i++) {
        if (parts[i] ~ /^-/) { o = parts[i]; sub(/=.*/, "", o); printf "%s\t%d\t%s\t%s\n", o, value, choices, text }
      }
    }'
}

# The subcommands of a help text: NAME<TAB>TEXT.
subcommands_of() {
  awk '/^[A-Za-z]*[Ss]ubcommands:/ { on = 1; next } on && /^[^ ]/ { on = 0 }
       on && /^[[:space:]]+[a-z]/ { s = $1; sub(/^[[:space:]]+[^ ]+[[:space:]]+/, ""); printf "%s\t%s\n", s, $0 }'
}

help=$("$program" --help)
global=$(options_of <<<"$help")
subs=$(subcommands_of <<<"$help")
declare -A sub_options
while IFS=$'\t' read -r sub _; do
  [[ -n $sub ]] && sub_options[$sub]=$("$program" "$sub" --help | options_of)
done <<<"$subs"

names() { cut -f1 | tr '\n' ' ' | sed 's/ $//'; }
fn=_${name//-/_}

# bash
{
  echo "# bash completion for $name, generated from '$name --help'"
  echo "$fn() {"
  echo '  local cur prev words cword'
  echo '  _init_completion || return'
  echo "  local subcommands=\"$(names <<<"$subs")\""
  echo "  local opts=\"$(names <<<"$global")\""
  echo '  local sub="" w'
  echo '  for w in "${words[@]:1:cword-1}"; do [[ " $subcommands " == *" $w "* ]] && sub=$w; done'
  echo '  case $sub in'
  for sub in "${!sub_options[@]}"; do
    echo "    $sub) opts=\"\$opts $(names <<<"${sub_options[$sub]}")\" ;;"
  done
  echo '  esac'
  echo '  case $prev in'
  printf '%s\n' "$global" "${sub_options[@]}" | awk -F'\t' '$2 == 1 && $3 != "-" { printf "    %s) COMPREPLY=($(compgen -W \"%s\" -- \"$cur\")); return ;;\n", $1, $3 }' | sort -u
  values=$(printf '%s\n' "$global" "${sub_options[@]}" | awk -F'\t' '$2 == 1 && $3 == "-" { print $1 }' | sort -u | tr '\n' '|' | sed 's/|$//')
  [[ -n $values ]] && echo "    $values) return ;;"
  echo '  esac'
  echo '  if [[ $cur == -* ]]; then COMPREPLY=($(compgen -W "$opts" -- "$cur")); return; fi'
  echo '  if [[ -z $sub && -n $subcommands ]]; then COMPREPLY=($(compgen -W "$subcommands" -- "$cur")); return; fi'
  echo '  _filedir'
  echo '}'
  echo "complete -F $fn $name"
} >"$out/$name"

# zsh: quote a description for _arguments and _describe
zq() { sed -e "s/'/'\\\\''/g" -e 's/\[/\\[/g' -e 's/\]/\\]/g' -e 's/:/\\:/g'; }
zsh_specs() {
  while IFS=$'\t' read -r opt value choices text; do
    [[ -n $opt ]] || continue
    [[ $choices == - ]] && choices=""
    [[ $text == - ]] && text=""
    spec="'$opt[$(zq <<<"${text:-$opt}")]"
    if [[ $value == 1 ]]; then
      if [[ -n $choices ]]; then spec+=":value:($choices)"; else spec+=":value: "; fi
    fi
    echo "    $spec'"
  done
}
{
  echo "#compdef $name"
  echo "# zsh completion for $name, generated from '$name --help'"
  if [[ -n $subs ]]; then
    echo 'local line state'
    echo '_arguments -C \'
    zsh_specs <<<"$global" | sed 's/$/ \\/'
    echo "    '1:subcommand:->sub' '*::arg:->args'"
    echo 'case $state in'
    echo '  sub)'
    echo '    local -a subcommands=('
    while IFS=$'\t' read -r sub text; do echo "      '$sub:$(zq <<<"$text")'"; done <<<"$subs"
    echo '    )'
    echo "    _describe subcommand subcommands ;;"
    echo '  args)'
    echo '    case $line[1] in'
    for sub in "${!sub_options[@]}"; do
      echo "      $sub) _arguments \\"
      zsh_specs <<<"${sub_options[$sub]}" | sed 's/$/ \\/'
      echo "          '*:file:_files' ;;"
    done
    echo '    esac ;;'
    echo 'esac'
  else
    echo '_arguments \'
    zsh_specs <<<"$global" | sed 's/$/ \\/'
    echo "    '*:file:_files'"
  fi
} >"$out/_$name"

# fish
fq() { sed "s/'/\\\\'/g"; }
fish_lines() {  # $1: condition
  while IFS=$'\t' read -r opt value choices text; do
    [[ -n $opt ]] || continue
    [[ $choices == - ]] && choices=""
    [[ $text == - ]] && text=""
    if [[ $opt == --* ]]; then flag="-l ${opt#--}"; else flag="-s ${opt#-}"; fi
    line="complete -c $name $1 $flag -d '$(fq <<<"$text")'"
    if [[ $value == 1 ]]; then
      if [[ -n $choices ]]; then line+=" -x -a '$choices'"; else line+=" -r"; fi
    fi
    echo "$line"
  done
}
{
  echo "# fish completion for $name, generated from '$name --help'"
  fish_lines "" <<<"$global"
  if [[ -n $subs ]]; then
    all=$(names <<<"$subs")
    while IFS=$'\t' read -r sub text; do
      echo "complete -c $name -f -n 'not __fish_seen_subcommand_from $all' -a $sub -d '$(fq <<<"$text")'"
    done <<<"$subs"
    for sub in "${!sub_options[@]}"; do
      fish_lines "-n '__fish_seen_subcommand_from $sub'" <<<"${sub_options[$sub]}"
    done
  fi
} >"$out/$name.fish"
