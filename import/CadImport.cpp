#include "CadImport.h"

#include "DataSetContent.h"
#include "cad/IgesReader.h"
#include "cad/JwwReader.h"

bool CadReadFailed(const DataReadRequest& request, DataReadResult& result, const char* japaneseHead,
                   const char* englishHead, const std::string& japaneseReason, const std::string& englishReason) {
  if (request.WantMessages) {
    const bool japanese = request.Japanese();
    result.Messages.push_back((japanese ? japaneseHead : englishHead) + request.Path);
    result.Messages.push_back(japanese ? japaneseReason : englishReason);
  }
  return false;
}

bool ReadIgesData(const DataReadRequest& request, DataSetContent& content, DataReadResult& result) {
  IgesReader reader;
  if (!reader.Read(&content.Model.Entities, &content.Model.Layers, request.Path))
    return CadReadFailed(request, result, "IGESファイルを読めません: ", "The IGES file can't be read: ",
                         IgesFailureText(reader.Failure, true), IgesFailureText(reader.Failure, false));
  content.SurfaceShadeType = 1;
  return true;
}

bool ReadJwwData(const DataReadRequest& request, DataSetContent& content, DataReadResult& result) {
  JwwDocument document;
  document.Clear();
  JwwReader reader;
  if (!reader.Read(document, content.Model.Entities, request.Path))
    return CadReadFailed(request, result, "JWWファイルを読めません: ", "The JWW file can't be read: ",
                         reader.ErrorText(true), reader.ErrorText(false));
  return true;
}
