#pragma once
// A page's configuration of its analysis runner: the program, the runner's
// name, the interpreter prefix and the options with their defaults, as the
// pages that lay points out by analysis use them.

#include <map>
#include <string>

class PythonML;

struct ToolSetup {
    std::string toolPath;  // relative to the data folder
    std::string name;      // names the request and result files
    std::string prefix;    // empty: the program is started directly
    std::map<std::string, float> args;
};

// The analysis program, relative to the data folder.
inline constexpr const char* kAnalysisToolPath = "../ML/dr/vrk_analysis.exe";

// The Concatenate page's corpus analysis ("cbcs", mode 0).
ToolSetup concatenateAnalysisSetup();
// The Concatenate page's single-file export ("export", mode 2); the unit
// length follows the analysis runner's.
ToolSetup concatenateExportSetup(float unitLength);
// The Interpolate ("nni"), Draw ("rgb") and Trigger ("trg") pages' layout
// (mode 1); they differ only in the runner's name.
ToolSetup mapAnalysisSetup(const std::string& name);

// setup() with the path, name and prefix, then the options.
void configure(PythonML& runner, const ToolSetup& setup);
