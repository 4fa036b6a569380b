#!/usr/bin/env bash
# The suite's own temporary folder (every test runs with TMPDIR there):
#   test_tmpdir.sh make <folder>   makes it, open to every account as /tmp is
#   test_tmpdir.sh check <folder>  fails naming what the tests left in it, and removes that
# The test main's runtime folder (kronav-test-runtime-<uid>) is meant to stay.
set -euo pipefail
mode=$1 folder=$2
case $mode in
  make)
    mkdir -p "$folder"
    chmod 1777 "$folder"
    ;;
  check)
    left=$(find "$folder" -mindepth 1 -maxdepth 1 ! -name 'kronav-test-runtime-*' | sort)
    [ -z "$left" ] && exit 0
    echo "Left in the tests' temporary folder $folder:"
    while IFS= read -r entry; do
      echo "  $entry"
      find "$entry" -mindepth 1 -maxdepth 3 | head -n 20 | sed 's/^/    /'
      rm -rf -- "$entry"
    done <<< "$left"
    exit 1
    ;;
  *)
    echo "usage: test_tmpdir.sh make|check <folder>" >&2
    exit 2
    ;;
esac
