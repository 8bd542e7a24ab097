# Starts a private CUPS scheduler for the tests of raw printing (sourced by scripts/test).
#
# It runs as root from its own ServerRoot under "$work", listens on a free port of 127.0.0.1 and
# has one raw queue "raw", the default, whose device is a capture backend leaving each job in
# "$work/cups/capture" as a file "<job id>-<title>". Exports V2K_CUPS_SERVER and
# V2K_CUPS_CAPTURE; sets print_scheduler_pid. Needs cups-daemon and cups-client.
start_print_scheduler() {
  local root port bin
  root="$work/cups"
  bin="$root/bin"
  mkdir -p "$root/etc/ppd" "$root/spool/tmp" "$root/cache" "$root/state" "$root/log" "$root/tmp" \
    "$root/capture" "$bin/backend"
  for item in daemon filter notifier cgi-bin monitor driver; do
    if [ -e "/usr/lib/cups/$item" ]; then ln -s "/usr/lib/cups/$item" "$bin/$item"; fi
  done
  cat >"$bin/backend/capture" <<'SH'
#!/bin/sh
[ $# -eq 0 ] && { echo 'direct capture "Unknown" "Capture"'; exit 0; }
umask 022
out="${DEVICE_URI#capture:}/$1-$3"
if [ $# -ge 6 ]; then cat "$6" >"$out.part"; else cat >"$out.part"; fi
mv "$out.part" "$out"
SH
  chmod 700 "$bin/backend/capture"
  chmod 777 "$root/capture"
  port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  cat >"$root/etc/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
LogLevel warn
Browsing Off
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cat >"$root/etc/cups-files.conf" <<CONF
ServerRoot $root/etc
ServerBin $bin
DataDir /usr/share/cups
RequestRoot $root/spool
TempDir $root/spool/tmp
CacheDir $root/cache
StateDir $root/state
ErrorLog $root/log/error_log
AccessLog $root/log/access_log
PageLog $root/log/page_log
CONF
  # As a normal user the scheduler runs its backends as that user.
  if [ "$(id -u)" -ne 0 ]; then
    printf 'User %s\nGroup %s\n' "$(id -un)" "$(id -gn)" >>"$root/etc/cups-files.conf"
  fi
  /usr/sbin/cupsd -f -c "$root/etc/cupsd.conf" -s "$root/etc/cups-files.conf" >"$root/log/cupsd.out" 2>&1 &
  print_scheduler_pid=$!
  for _ in $(seq 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      if lpadmin -h "127.0.0.1:$port" -p raw -E -v "capture:$root/capture" -m raw 2>"$root/log/lpadmin.out" &&
        lpadmin -h "127.0.0.1:$port" -d raw 2>>"$root/log/lpadmin.out"; then
        export V2K_CUPS_SERVER="127.0.0.1:$port" V2K_CUPS_CAPTURE="$root/capture"
        echo "Print scheduler for the tests on $V2K_CUPS_SERVER"
        return 0
      fi
      break
    fi
    kill -0 "$print_scheduler_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "The print scheduler for the tests did not start:" >&2
  cat "$root/log/cupsd.out" "$root/log/error_log" "$root/log/lpadmin.out" >&2 2>/dev/null || true
  kill "$print_scheduler_pid" 2>/dev/null || true
  print_scheduler_pid=
  return 1
}
