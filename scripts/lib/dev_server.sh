# Sourced by the scripts that run the app against a dev server of their own.
#
# start_dev_server BINARY DATA_DIR LOG_FILE: starts the dev server on a free
# 127.0.0.1 port and waits until it answers; sets `dev_server_port` and
# `dev_server_pid`. The caller stops it (kill "$dev_server_pid").
start_dev_server() {
  local binary=$1 data=$2 log=$3
  dev_server_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
  "$binary" --port "$dev_server_port" --data "$data" >"$log" 2>&1 &
  dev_server_pid=$!
  for _ in $(seq 1 50); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$dev_server_port") 2>/dev/null; then return 0; fi
    sleep 0.1
  done
}
