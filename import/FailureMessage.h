#pragma once
// The one place where a failure reason becomes the message of the user's
// language: the reason's text and the sentences naming the file come from
// resources/{en,ja}/texts.txt ("Fail" + the code's name).
#include <string>
#include <vector>

#include "cad/FailureReason.h"
#include "platform/Language.h"

class GeometryModel;
struct LeftOutContent;

// The reason alone ("the file can't be opened"), its "%s" filled with the
// detail, preceded by the inlined file it came through when it names one.
std::string FailureText(const FailureReason& reason, mirvex::Language language);

// "Can't read NAME: reason." or its Japanese form; NAME is the file-name
// part of the path.
std::string ReadFailureMessage(const FailureReason& reason, const std::string& path, mirvex::Language language);

// "Can't save NAME: reason." ("Can't save: reason." without a path) or its
// Japanese form.
std::string SaveFailureMessage(const FailureReason& reason, const std::string& path, mirvex::Language language);

// "The settings file could not be read: PATH: reason" or its Japanese form;
// PATH is the whole path.
std::string SettingFileFailureMessage(const FailureReason& reason, const std::string& path,
                                      mirvex::Language language);

// What a drawing was shown without: one line per kind of content the reader
// left out (its count), then one line per entity that could not be
// tessellated (named by its place in the file where the reader kept it, else
// by its number among the drawing's entities, and its kind), the first ten,
// and a line counting the others.
void AppendLeftOutEntityMessages(std::vector<std::string>& messages, const GeometryModel& model,
                                 const std::string& path, mirvex::Language language);
// The lines of the kinds left out alone (also after a failed read).
void AppendLeftOutContentMessages(std::vector<std::string>& messages, const std::vector<LeftOutContent>& leftOut,
                                  const std::string& path, mirvex::Language language);

// Appends a CAD drawing's two lines: "The KIND file can't be read: PATH",
// then the reason as a sentence of its own.
void AppendCadFailureMessages(std::vector<std::string>& messages, const char* kind, const FailureReason& reason,
                              const std::string& path, mirvex::Language language);
