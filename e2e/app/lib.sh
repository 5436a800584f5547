# Helpers of the program's end-to-end scripts: a private program folder with
# copies of the executables (the program folder is the executable's real
# folder, so copies, not links), waiting for windows and processes.
set -euo pipefail

caption="Tonefield (v0.1 beta) - by Veltane"

fail() { echo "FAIL: $*" >&2; exit 1; }

# Makes a program folder holding tonefield, voxlet when built, and the named
# WAV files, each a one-second 1 kHz sine.
make_program_folder() {
  folder=$(mktemp -d "${TMPDIR:-/tmp}/tonefield-e2e.XXXXXX")
  cp "$TF_BUILD/bin/tonefield" "$folder/"
  if [[ -x $TF_BUILD/bin/voxlet ]]; then cp "$TF_BUILD/bin/voxlet" "$folder/"; fi
  for name in "$@"; do
    sox -q -n -r 48000 -b 16 -c 1 "$folder/$name" synth 1 sine 1000 gain -1
  done
}

# Prints the id of the visible window whose name is exactly $1, waiting up to $2 s.
wait_for_window() {
  local name=$1 seconds=${2:-10} id
  for _ in $(seq $((seconds * 10))); do
    id=$(xdotool search --onlyvisible --name "^$(sed 's/[][().^$*+?{}|\\]/\\&/g' <<<"$name")\$" 2>/dev/null | head -1 || true)
    if [[ -n $id ]]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}

# Waits up to $2 s for process $1, a child of this shell, to end; sets
# exit_status to its status.
wait_for_exit() {
  local pid=$1 seconds=${2:-5}
  for _ in $(seq $((seconds * 20))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      exit_status=0
      wait "$pid" || exit_status=$?
      return 0
    fi
    sleep 0.05
  done
  return 1
}

stop_leftovers() {
  if [[ -n ${tonefield_pid:-} ]] && kill -0 "$tonefield_pid" 2>/dev/null; then
    kill "$tonefield_pid" 2>/dev/null || true
  fi
  if [[ -n ${folder:-} ]]; then rm -rf "$folder"; fi
}
trap stop_leftovers EXIT
