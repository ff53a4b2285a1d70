#!/usr/bin/env bash
# Installs the Debian package on a fresh Debian 12 root (debootstrap, minimal
# variant) and starts the installed app there under a virtual X server against
# the dev server of the build tree, saving a screenshot of its home tab, then
# removes it and checks that no file of it is left and the user's data is. The
# root sees neither the source nor the build folder, so everything the app
# reads comes from the package and what apt installed for it. Needs root (for
# debootstrap and chroot) and Debian's package mirror.
#   check_clean_install.sh [ROOT_DIR [SCREENSHOT]]
# ROOT_DIR (default /tmp/pellbrook-clean-root) is made once and reused; delete
# it (nothing is mounted in it after the script ends) to start from scratch.
# PELLBROOK_DEB: a package built before (default: scripts/package.sh builds it).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${PELLBROOK_BUILD_DIR:-$repo/build}
chroot_dir=${1:-/tmp/pellbrook-clean-root}
shot=${2:-$PWD/clean-install-home.png}
mirror=${PELLBROOK_DEBIAN_MIRROR:-http://deb.debian.org/debian}

source "$repo/scripts/lib/install_packages.sh"
install_packages check_clean_install debootstrap
deb=${PELLBROOK_DEB:-$("$repo/scripts/package.sh" | tail -n1)}

if [[ ! -x $chroot_dir/usr/bin/apt-get ]]; then
  debootstrap --variant=minbase bookworm "$chroot_dir" "$mirror"
fi
cp "$deb" "$chroot_dir/tmp/pellbrook.deb"
cp /etc/resolv.conf "$chroot_dir/etc/resolv.conf" 2>/dev/null || true

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
"$build_dir/bin/pellbrook_dev_server" --port "$port" --data "$(mktemp -d /tmp/pellbrook-clean-server.XXXXXX)" \
  >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT

# The mounts live in a mount namespace of their own and vanish with it.
unshare --mount --fork bash -euo pipefail -s "$chroot_dir" "$port" <<'INNER'
root=$1 port=$2
mount --make-rprivate /
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mount --rbind /sys "$root/sys"
chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 bash -euo pipefail -c "
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # The package and what it needs; xvfb and xauth only to show the window here.
  apt-get install -y -qq --no-install-recommends /tmp/pellbrook.deb xvfb xauth >/tmp/apt.log
  rm -rf /tmp/user
  mkdir -p -m 700 /tmp/xdg /tmp/user/Ambervale/Pellbrook
  printf '[General]\nprivacy_agreement_accepted=b:true\n' >/tmp/user/Ambervale/Pellbrook/preferences.ini
  echo \"installed: \$(dpkg-query -W -f='\${Package} \${Version}' pellbrook) at \$(command -v pellbrook)\"
  cd /tmp
  # The first start prepares the bank and takes the dev server's question
  # update (its page opens over the home tab); the second shows the home tab.
  for shot in first home; do
    LOCALAPPDATA=/tmp/user XDG_RUNTIME_DIR=/tmp/xdg QTWEBENGINE_DISABLE_SANDBOX=1 \
      QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu PELLBROOK_API_BASE_URL=http://127.0.0.1:$port/qlv4 \
      xvfb-run -a -s '-screen 0 1280x800x24' /usr/bin/pellbrook --window-size 1280x800 \
      --screenshot /tmp/\$shot.png --screenshot-delay 8000 >/tmp/\$shot.log 2>&1
  done
  ls -l /tmp/user/Ambervale/Pellbrook/question.db
  # Removal takes every file of the package and leaves the user's data.
  files=\$(dpkg-query -L pellbrook | while read -r f; do [[ -f \$f ]] && echo \$f; done)
  apt-get remove -y -qq pellbrook >>/tmp/apt.log
  for f in \$files; do [[ ! -e \$f ]] || { echo \"left after removal: \$f\" >&2; exit 1; }; done
  [[ -f /tmp/user/Ambervale/Pellbrook/user_data.db ]] || { echo 'the user data went with the package' >&2; exit 1; }
  echo \"removed: \$(echo \$files | wc -w) files gone, the user's folder kept\"
"
INNER
cp "$chroot_dir/tmp/home.png" "$shot"
echo "$shot"
