#!/usr/bin/env bash
# Includes point one way, downwards (CONTRIBUTING.md, "Which folder may include which").
# Each rule names a folder and the include prefixes ("<prefix>/...") that its files may use;
# an include of any other prefix is printed, as is a relative include ("../x.h") that leaves
# the folder, or a folder of plugin/ or sim/ that has no rule. Exits 1 if anything was printed.
set -uo pipefail
cd "$(dirname "$0")/.."

# From the bottom up. The prefixes are those of the include roots: common/ (qdx/),
# plugin/interfaces (platform/), plugin/ (the areas), winapi/include (winapi/), and a
# stand-in's own folder.
rules=(
  "common/qdx: qdx"
  "winapi: qdx winapi"
  "plugin/interfaces/platform: platform"
  "plugin/threading: threading platform qdx"
  "plugin/records: records platform qdx"
  "plugin/runtime_binding: runtime_binding platform qdx"
  "plugin/eligibility: eligibility platform qdx"
  "plugin/stream: stream records threading platform qdx"
  "plugin/decoder: decoder stream eligibility threading records runtime_binding platform qdx"
  "plugin/boundary: boundary decoder stream eligibility threading records runtime_binding platform qdx"
  "sim/host: platform qdx"
  "sim/gpusurvey: platform qdx"
  "sim/hostcodec:"
  "sim/amfrt: backend component control runtime platform qdx"
)

status=0
declare -A ruled
for rule in "${rules[@]}"; do
  dir=${rule%%:*}
  allowed=" ${rule#*:} "
  ruled[$dir]=1
  while IFS=: read -r file line prefix; do
    case "${allowed}" in
      *" ${prefix} "*) ;;
      *) echo "${file}:${line}: ${dir}/ may not include ${prefix}/"; status=1 ;;
    esac
  done < <(grep -rnoE '^#include "[A-Za-z0-9_]+/' "${dir}" --include='*.h' --include='*.cpp' |
    sed -E 's|#include "([A-Za-z0-9_]+)/$|\1|')
  while IFS=: read -r file line relative; do
    target=$(realpath -m "$(dirname "${file}")/${relative}")
    case "${target}" in
      "${PWD}/${dir}/"*) ;;
      *) echo "${file}:${line}: \"${relative}\" leaves ${dir}/"; status=1 ;;
    esac
  done < <(grep -rnoE '^#include "\.\./[^"]*' "${dir}" --include='*.h' --include='*.cpp' |
    sed -E 's|#include "||')
done

# Every folder of plugin/ and sim/ has a rule (subfolders fall under their folder's).
for dir in plugin/*/ plugin/interfaces/*/ sim/*/; do
  dir=${dir%/}
  [ "${dir}" = plugin/interfaces ] && continue  # an include root; its folders have rules
  if [ -z "${ruled[$dir]:-}" ]; then
    echo "${dir}/: no rule in scripts/check_layers.sh"
    status=1
  fi
done
exit "${status}"
