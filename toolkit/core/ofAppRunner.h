#pragma once
// The process's window and main loop, and the calls the application makes on
// them. All main thread.

#include <cstdint>
#include <memory>
#include <string>

#include "ofAppGLFWWindow.h"
#include "ofBaseApp.h"
#include "ofMainLoop.h"

// Creates the main loop and its window; null when no window could be opened.
ofAppGLFWWindow* ofCreateWindow(const ofGLWindowSettings& settings);
// Sets the application up and runs the loop until the window closes.
int ofRunApp(std::shared_ptr<ofBaseApp> app);
// The loop made by ofCreateWindow; null before.
ofMainLoop* ofGetMainLoop();
// Closes the window and drops the loop (tests).
void ofDestroyMainLoop();

int ofGetWidth();
int ofGetHeight();
void ofSetWindowShape(int w, int h);
void ofSetWindowTitle(const std::string& title);
std::string ofGetWindowTitle();
// The window's horizontal content scale, or the value tests set.
float ofGetWindowContentScale();
// Tests: a content scale to report in place of the display's; 0 clears it.
void ofSetContentScaleOverride(float scale);

void ofSetFrameRate(int fps);
float ofGetFrameRate();
float ofGetTargetFrameRate();
uint64_t ofGetFrameNum();
void ofSetEscapeQuitsApp(bool quits);
int ofGetMouseX();
int ofGetMouseY();
bool ofGetMousePressed(int button = -1);
