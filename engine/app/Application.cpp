/*
 * Holds the global application pointer and prints start-up failures, setting the exit code to 1.
 */
#include "app/Application.h"

#include <cstdio>

namespace corvane {

Application* currentApplication = nullptr;

void Application::reportFailure(const std::string& what)
{
    std::fprintf(stderr, "orvo: %s\n", what.c_str());
    std::fflush(stderr);
    exitCode_ = 1;
}

} // namespace corvane
