// The export of one data set by extension.
#include "CShapeData.h"

#include <exception>

#include "FileFormats.h"
#include "SaveFailure.h"

bool CShapeData::WriteShapeFile(const std::string& path, std::vector<std::string>* messages) {
  SaveStatus status;
  bool ok = false;
  try {
    // A format the data tree can't write takes the point list.
    const FileFormat* format = FindFileFormat(path);
    const FileFormat& writer =
        format && format->WriteDataSet ? *format : FileFormatOf(FileFormatId::Points);
    ok = writer.WriteDataSet(path, *this, status);
  } catch (const std::exception&) {
    ok = status.Fail(SaveFailure::OutOfMemory);
  }
  if (ok) SetFilePath(path, true);
  else if (messages) messages->push_back(SaveFailureMessage(status, path, Language));
  return ok;
}
