// The key tool's commands, callable from its main and from tests.
#pragma once

#include <map>
#include <string>

using keytool_options = std::map<std::string, std::string>;

// Runs one command; returns the process exit status (0 success, 1 failure, 2 usage).
int keytool_run(const std::string& command, const keytool_options& options);
