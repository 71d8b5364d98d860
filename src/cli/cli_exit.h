#pragma once

// Exit codes of zuvgaz-cli.
enum CliExit { ExitRead = 0, ExitFailed = 1, ExitUsage = 2 };
