#!/usr/bin/env bash
# Fails when code above the virtual PC reaches the operating system itself:
# system headers belong in src/pc only.
set -euo pipefail
cd "$(dirname "$0")/.."
found=$(grep -rn -E '#include <(termios|unistd|dirent|fcntl|SDL|sys/|signal|poll|pthread|linux/)' \
    src --include='*.cpp' --include='*.h' | grep -v '^src/pc/' || true)
if [ -n "$found" ]; then
    echo "system headers outside src/pc:"
    echo "$found"
    exit 1
fi
