#include "tools/kestrova-sim/SimOptions.h"
#include "tools/kestrova-sim/SimServer.h"

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}

} // namespace

int main(int argc, char **argv)
{
    SimOptions options;
    std::string error;
    if (!parseSimOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "kestrova-sim: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (options.showHelp) {
        std::fputs(simHelpText().c_str(), stdout);
        return 0;
    }
    // No SA_RESTART: the signal must interrupt select() so the loop sees the request.
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN); // a client that vanished mid-reply must not end the server
    return runSimServer(options, stopRequested);
}
