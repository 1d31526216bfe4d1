// Default options for the sanitizers, compiled into every test program of a sanitizer build
// (VEXA_SANITIZE), so that plain ctest runs use the suite's suppressions without a hand-set
// environment. Options given in TSAN_OPTIONS / UBSAN_OPTIONS still override these.

extern "C" {

// ThreadSanitizer: the suite's suppressions; QProcess's fork-and-exec in a threaded test is not
// a fault (die_after_fork=0); the first report fails the test.
const char *__tsan_default_options()
{
    return "suppressions=" VEXA_TSAN_SUPPRESSIONS ":die_after_fork=0:halt_on_error=1";
}

// UndefinedBehaviorSanitizer: a stack with each report.
const char *__ubsan_default_options()
{
    return "print_stacktrace=1";
}
}
