# Sourced by the setup scripts: install_packages NAME PACKAGE... installs the
# Debian packages that are missing (non-interactive, no recommends). It asks
# for root (sudo) only when something is missing.
install_packages() {
  local name=$1
  shift
  # One dpkg query for the whole list: a check on a set-up machine is instant.
  local -A present=()
  local p status
  while read -r p status; do
    if [[ $status == ii ]]; then present[$p]=1; fi
  done < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "$@" 2>/dev/null || true)
  local missing=()
  for p in "$@"; do
    if [[ -z ${present[$p]:-} ]]; then missing+=("$p"); fi
  done
  if ((${#missing[@]} == 0)); then return 0; fi
  echo "$name: installing ${#missing[@]} package(s): ${missing[*]}"
  local sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
  "${sudo_cmd[@]}" apt-get -y -o DPkg::Lock::Timeout=600 install --no-install-recommends "${missing[@]}"
}
