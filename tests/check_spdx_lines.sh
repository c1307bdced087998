#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source, script and CMake file of ours names its licence in its first
# lines (after the interpreter line of a script).
#
#   check_spdx_lines.sh SOURCE_DIR
set -euo pipefail

root="$1"
tag="SPDX-License-Identifier: GPL-3.0-or-later"
missing=()

while IFS= read -r -d '' file; do
    if ! head -n 2 "$file" | grep -q "$tag"; then
        missing+=("${file#"$root"/}")
    fi
done < <(
    find "$root/src" "$root/tests" "$root/tools" "$root/bench" "$root/cmake" \
        -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.cmake' -o -name '*.sh' -o -name '*.lua' -o -name CMakeLists.txt \) \
        -not -path '*/corpus/*' -print0
    find "$root/scripts" "$root/.ci" -type f -print0
    printf '%s\0' "$root/CMakeLists.txt"
)

if [ ${#missing[@]} -gt 0 ]; then
    printf 'no SPDX line: %s\n' "${missing[@]}" >&2
    exit 1
fi

echo "Every source, script and CMake file names GPL-3.0-or-later."
