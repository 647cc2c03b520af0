#include <cstdio>
#include "model/report.h"
int main() { std::printf("%s %s\n", qv::kToolName, qv::kToolVersion); return 0; }
