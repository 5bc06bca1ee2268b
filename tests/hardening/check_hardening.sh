#!/bin/sh
# check_hardening.sh READELF BINARY...
# Fails unless every binary is a position-independent executable with a read-only relocation
# table bound at start, stack canaries and fortified libc calls.
readelf=$1
shift
[ $# -gt 0 ] || { echo "no binaries to check"; exit 1; }
status=0
for binary in "$@"; do
  problems=""
  "$readelf" -hW "$binary" | grep -q 'Type:[[:space:]]*DYN' || problems="$problems not-PIE"
  "$readelf" -lW "$binary" | grep -q 'GNU_RELRO' || problems="$problems no-RELRO"
  "$readelf" -dW "$binary" | grep -Eq '\(BIND_NOW\)|\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' ||
    problems="$problems no-BIND_NOW"
  symbols=$("$readelf" --dyn-syms -W "$binary")
  echo "$symbols" | grep -q '__stack_chk_fail' || problems="$problems no-stack-protector"
  echo "$symbols" | grep -Eq '__[a-z_]+_chk(@|$)' || problems="$problems no-fortify"
  if [ -n "$problems" ]; then
    echo "FAIL $binary:$problems"
    status=1
  else
    echo "ok   $binary"
  fi
done
exit $status
