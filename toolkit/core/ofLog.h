#pragma once
// The toolkit's log: ofLogError("module") << "text"; writes one line to the
// sink when the statement ends. The default sink prints to standard error.

#include <functional>
#include <sstream>
#include <string>

enum ofLogLevel {
    OF_LOG_VERBOSE,
    OF_LOG_NOTICE,
    OF_LOG_WARNING,
    OF_LOG_ERROR,
    OF_LOG_FATAL_ERROR,
    OF_LOG_SILENT
};

// The level's word as lines show it: "verbose", "notice", "warning", "error",
// "fatal"; "" for OF_LOG_SILENT.
const char* ofLogLevelName(ofLogLevel level);

using ofLogSink =
    std::function<void(ofLogLevel, const std::string& module, const std::string& message)>;

// Replaces the sink (null restores the default) and returns the previous one.
ofLogSink ofSetLogSink(ofLogSink sink);
// Listeners see every line the sink sees, after it, on the thread that
// logged it and under the log's lock: a listener must be quick and must not
// log. ofAddLogListener returns the id that ofRemoveLogListener takes.
int ofAddLogListener(ofLogSink listener);
void ofRemoveLogListener(int id);
// The default sink: one line on standard error, "[error] module: text".
void ofLogToStderr(ofLogLevel level, const std::string& module, const std::string& message);
// Messages below the level are dropped.
void ofSetLogLevel(ofLogLevel level);
ofLogLevel ofGetLogLevel();

class ofLog {
  public:
    explicit ofLog(ofLogLevel level, const std::string& module = "");
    ~ofLog();
    ofLog(const ofLog&) = delete;
    ofLog& operator=(const ofLog&) = delete;

    template <class T>
    ofLog& operator<<(const T& value) {
        if (enabled_) stream_ << value;
        return *this;
    }

  private:
    ofLogLevel level_;
    std::string module_;
    bool enabled_;
    std::ostringstream stream_;
};

class ofLogVerbose : public ofLog {
  public:
    explicit ofLogVerbose(const std::string& module = "") : ofLog(OF_LOG_VERBOSE, module) {}
};
class ofLogNotice : public ofLog {
  public:
    explicit ofLogNotice(const std::string& module = "") : ofLog(OF_LOG_NOTICE, module) {}
};
class ofLogWarning : public ofLog {
  public:
    explicit ofLogWarning(const std::string& module = "") : ofLog(OF_LOG_WARNING, module) {}
};
class ofLogError : public ofLog {
  public:
    explicit ofLogError(const std::string& module = "") : ofLog(OF_LOG_ERROR, module) {}
};
