# Sanitizer settings for running sanitized builds; sourced by scripts/test
# and scripts/sanitized-run. Every report ends the program with a non-zero
# exit: ASan and UBSan stop at the first one, LeakSanitizer fails the exit
# when anything of ours is still allocated at the end.
# Some system libraries keep allocations for the life of the process
# (lsan.supp names where they allocate them); our own leaks are still
# reported, also those made in callbacks the libraries run.
orvo_sanitize_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export LSAN_OPTIONS=suppressions=$orvo_sanitize_dir/lsan.supp:print_suppressions=0
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
unset orvo_sanitize_dir
