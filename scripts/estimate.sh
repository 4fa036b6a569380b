# Sourced by build.sh and test.sh: what a job of measured CPU minutes is likely to take on
# this machine. It depends on the cores (nproc: those this process may use) and on what
# else runs: other programs' runnable tasks (the load average) share the cores, so a
# machine loaded at L on N cores gives a job about N / (N + L) of them.
#   estimate <CPU minutes> <minutes added whatever the cores (real-time waits)>
estimate() {
  awk -v cpu="$1" -v extra="${2:-0}" -v n="$(nproc)" -v load="$(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
    idle = int(cpu / n + 0.999) + extra
    printf "about %d CPU minutes, so roughly %d minutes on these %d cores when they are idle", cpu, idle, n
    if (load >= n / 4)
      printf "; with the load they carry now (%.1f) roughly %d", load, int(cpu * (n + load) / (n * n) + 0.999) + extra
  }'
}
