#!/usr/bin/env bash
# Every option that `PROGRAM --help` lists is documented in the manual page.
#
#   check_man_options.sh PROGRAM MANPAGE
set -euo pipefail

program=$1
page=$2

help=$("$program" --help) || { echo "$program --help scheitert" >&2; exit 1; }
options=$(grep -oE -- '--[a-z][a-z-]*[a-z]' <<<"$help" | sort -u)
[ -n "$options" ] || { echo "$program --help nennt keine Optionen" >&2; exit 1; }

# Rendered wide and without hyphenation, so that no option is broken apart.
rendered=$(MANWIDTH=250 LC_ALL=C.UTF-8 man -l "$page")
missing=()
for option in $options; do
    grep -qE -- "(^|[^a-z-])${option}([^a-z-]|$)" <<<"$rendered" || missing+=("$option")
done
if ((${#missing[@]} > 0)); then
    echo "$(basename "$page") beschreibt nicht: ${missing[*]}" >&2
    exit 1
fi
echo "$(basename "$page"): alle $(wc -w <<<"$options") Optionen beschrieben"
