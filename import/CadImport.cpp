/*
 * Runs the IGES and JWW readers straight into the content's entity list and turns a reader's
 * failure into message lines. Both readers are local, so whatever must outlive the read is moved
 * or written into the content before the return.
 */
#include "CadImport.h"

#include <utility>

#include "DataSetContent.h"
#include "FailureMessage.h"
#include "cad/GeometryModel.h"
#include "cad/IgesReader.h"
#include "cad/JwwReader.h"

// Returns false in every case, so a reader can return the call itself.
bool CadReadFailed(const DataReadRequest& request, DataReadResult& result, const char* kind,
                   const FailureReason& reason, const std::vector<LeftOutContent>* leftOut) {
  if (!request.WantMessages) return false;
  AppendCadFailureMessages(result.Messages, kind, reason, request.Path, request.Language);
  if (leftOut) AppendLeftOutContentMessages(result.Messages, *leftOut, request.Path, request.Language);
  return false;
}

bool ReadIgesData(const DataReadRequest& request, DataSetContent& content, DataReadResult& result) {
  IgesReader reader;
  if (!reader.Read(&content.Model.Entities, &content.Model.Layers, request.Path))
    return CadReadFailed(request, result, "IGES", reader.Failure, &reader.LeftOut);
  // Moved only after a successful read; a failed one needs the list for its messages.
  content.Model.LeftOut = std::move(reader.LeftOut);
  content.SurfaceShadeType = 1;
  return true;
}

bool ReadJwwData(const DataReadRequest& request, DataSetContent& content, DataReadResult& result) {
  JwwDocument document;
  document.Clear();
  JwwReader reader;
  if (!reader.Read(document, content.Model.Entities, request.Path))
    return CadReadFailed(request, result, "JWW", reader.Reason());
  return true;
}
