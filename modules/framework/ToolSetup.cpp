/*
 * Builds each page's runner setup from the shared analysis program, with no prefix and fixed
 * options, and applies a setup to a runner.
 */
#include "ToolSetup.h"

#include "PythonML.h"

ToolSetup concatenateAnalysisSetup() {
    return {kAnalysisToolPath,
            "cbcs",
            "",
            {{"--perplexity", 30.0f},
             {"--learning_rate", 200.0f},
             {"--iterations", 1000.0f},
             {"--cbcs_mode", 1.0f},
             {"--unit_length", 500.0f},
             {"--script", 0.0f}}};
}

ToolSetup concatenateExportSetup(float unitLength) {
    return {kAnalysisToolPath, "export", "", {{"--unit_length", unitLength}, {"--script", 2.0f}}};
}

ToolSetup mapAnalysisSetup(const std::string& name) {
    return {kAnalysisToolPath,
            name,
            "",
            {{"--perplexity", 5.0f},
             {"--learning_rate", 15.0f},
             {"--iterations", 1000.0f},
             {"--script", 1.0f}}};
}

void configure(PythonML& runner, const ToolSetup& setup) {
    runner.setup(setup.toolPath, setup.name, setup.prefix);
    // Options go in after setup(), which keeps the runner's old ones; setArgs then replaces all of
    // them with the setup's.
    runner.setArgs(setup.args);
}
