// Scripted answers for message boxes.
//
// Tests and unattended checks run the console without a person in front of
// it. When CORVANE_MSG_TRANSCRIPT names a file, every message box (the
// messaging module's and the plain one used before that module is loaded)
// is answered from a script instead of being shown, and is recorded:
//   - the answer is the next line of the file named by CORVANE_MSG_SCRIPT
//     (one integer a line, consumed in order across calls and processes; the
//     consumed count lives in "<script>.pos"); without a script, or once it
//     is used up, the default answer for the buttons is given;
//   - one line "source|kind|buttons|text|answer" is appended to the
//     transcript, the text escaped so that an entry stays on one line.
// Calls with buttons 0 ask nothing: they are recorded with answer 0 and do
// not consume the script (used for windows that only show something).
#pragma once

#include <string>

namespace corvane {

// Returns false (and leaves *answer alone) when no transcript is set, so the
// caller shows its real window. source is "TQMSG" or "PLAIN".
bool ScriptedMessage(const char* source, int kind, int buttons, const char* text, int* answer);

// True when message boxes are answered by the script (a transcript is set).
bool MessagesScripted();

// What an unattended OK / Yes-No / Yes-No-Cancel box answers: 1 (OK) for
// buttons 1, 6 (yes) for buttons 3 and 4, 0 when nothing is asked.
int DefaultMessageAnswer(int buttons);

// Transcript text escaping: '\' -> "\\", newline -> "\n", CR -> "\r",
// '|' -> "\p". Unescape is the exact inverse.
std::string EscapeTranscriptText(const std::string& text);
std::string UnescapeTranscriptText(const std::string& text);

}  // namespace corvane
