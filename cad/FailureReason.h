#pragma once
// Why a reader or a writer failed: what went wrong, in which file, where in
// it, and the detail the message quotes. Readers and savers return it and
// carry no texts; the message of the user's language is made from it in one
// place (import/FailureMessage.h), from the texts of resources/{en,ja}.
#include <cstdint>
#include <string>
#include <utility>

// Every code, once: the enum below and the text keys ("Fail" + name) come
// from this list.
#define MIRVEX_FAILURE_CODES(X)                                                                                \
  X(None) X(OpenFailed) X(NotRegularFile) X(Utf16Text) X(Utf32Text) X(OutOfMemory) X(ModelUpdate)          \
  X(Unexpected)                                                                                                \
  /* text files with no text to read */                                                                       \
  X(EmptyFile) X(NotText)                                                                                      \
  /* point, mesh and table readers */                                                                         \
  X(NoStlFacets) X(NoObjVertices) X(NoObjFaces) X(NoXyzPoints) X(NoNastranCards) X(DuplicateGridNumber)       \
  X(MissingGridNumber) X(LasHeader) X(NoLasPoints) X(VtkNotAscii) X(XmlSyntax) X(NoVtkPiece) X(VtkCounts)      \
  X(VtkNoCellArray)                                                                                            \
  X(NoFormatTypeRow) X(UnknownFormatType) X(TooFewColumns) X(NoTableRows) X(NoLayoutRows) X(SettingsTail)      \
  /* writers */                                                                                               \
  X(System) X(NoPath) X(NoFaces) X(NoLinesOrFaces) X(NoTable) X(NothingToSave) X(LineBreak)                    \
  X(NoDataToSave) X(NotUtf8Name) X(ValueTooLong) X(PictureFormat) X(NoPictureSize)                          \
  /* binary document and settings files */                                                                    \
  X(NotContainer) X(Version) X(CutShort) X(Damaged) X(RecordCut) X(BadCount) X(BadIndex) X(TooDeep)            \
  X(BadLabel) X(BadSetting) X(DataFileMissing) X(NoDataSet) X(CreateFailed) X(WriteFailed)                     \
  X(TooLarge) X(EmptyBody)                                                                                     \
  /* IGES */                                                                                                  \
  X(IgesNoDirectory) X(IgesDirectoryIncomplete) X(IgesNoParameterData) X(IgesTooLarge)                         \
  X(IgesNothingConverted) X(IgesReadAborted) X(IgesCompositesTooLarge) X(IgesPlacementsTooLarge)               \
  X(IgesInstanceVisitsTooLarge) X(IgesPlacedSurfacesTooLarge) X(IgesColumn65)                                  \
  X(CadNothingDrawable)                                                                                        \
  /* DXF */                                                                                                   \
  X(DxfBinary) X(DxfSyntax) X(DxfNoEntities) X(DxfFaceMesh)                                                    \
  /* JWW */                                                                                                   \
  X(JwwNotJww) X(JwwOldVersion) X(JwwTruncated) X(JwwLongString) X(JwwLongClassName) X(JwwCountTooLarge)       \
  X(JwwUnknownClassIndex) X(JwwUnknownObjectIndex) X(JwwUnknownClass) X(JwwNotABlockDef) X(JwwListsTooDeep)    \
  X(JwwInsertCycle) X(JwwInsertsTooDeep) X(JwwTooManyRecords) X(JwwTooManyCopies)                              \
  X(JwwLongUtf16String)                                                                                        \
  /* VRML */                                                                                                  \
  X(VrmlCannotRead) X(VrmlTooLargeFile) X(VrmlGzip) X(VrmlVersion1) X(VrmlTooDeep) X(VrmlShortUrl)             \
  X(VrmlInlineCycle) X(VrmlTooManyInlines) X(VrmlTooManyInlinedItems) X(VrmlTextureUnreadable)                 \
  X(VrmlTextureTooLarge) X(VrmlNoFaceSet)                                                                 \
  X(VrmlShapeNoPoints) X(VrmlShapeNoFaces) X(VrmlShapeListLength) X(VrmlShapeUnknownCoordinate)               \
  X(VrmlShapeFaceIndex) X(VrmlShapeTextureIndex) X(VrmlShapeTooFewPoints)                                     \
  /* graph documents and settings files */                                                                    \
  X(DocumentCutAfterGraphData) X(NoGraphDataBlock) X(NoDocumentDataSet) X(DataSetTable)                         \
  X(DataSetOutOfMemory) X(DataSetBadSetting) X(DocumentOutOfMemory) X(DocumentDrawingCopies) X(SettingEmpty) \
  X(SettingNothingRead) X(SettingBadValue)                                                                   \
  X(SettingTooManyLegends) X(SettingOutOfMemory) X(SettingNoTarget) X(SettingTooManyDataSets)                \
  X(SettingTooManySectionLines) X(SettingTooManyMemos) X(SettingTooManySelectedPoints)                      \
  X(DocumentLoadCeiling) X(SettingLoadCeiling)                                                               \
  /* 3-D model export */                                                                                      \
  X(ModelEmpty) X(ModelTooLarge)

enum class FailureCode {
#define MIRVEX_FAILURE_ENUM(name) name,
  MIRVEX_FAILURE_CODES(MIRVEX_FAILURE_ENUM)
#undef MIRVEX_FAILURE_ENUM
      Count
};

// The code's name ("OpenFailed"); its texts are keyed "Fail" + the name.
const char* FailureCodeName(FailureCode code);

// Inside a catch block: what the exception being handled means for a read,
// OutOfMemory for std::bad_alloc, Unexpected for anything else.
FailureCode CaughtExceptionFailure();

struct FailureReason {
  FailureReason() = default;
  explicit FailureReason(FailureCode code, std::string detail = std::string())
      : Code(code), Detail(std::move(detail)) {}

  FailureCode Code = FailureCode::None;
  // The file the failure is in when it is not the one being read (a VRML
  // scene's inlined file); empty otherwise.
  std::string File;
  int64_t Line = -1;    // 1-based line of a text file, or -1
  int64_t Offset = -1;  // byte of a binary file, or -1
  // What the message quotes ("%s" of its text): a number, a name, a row.
  std::string Detail;

  bool Failed() const { return Code != FailureCode::None; }
  // Records the first failure only; the later ones follow from it. False,
  // so that `return reason.Fail(...)` ends a read or a save.
  bool Fail(FailureCode code, std::string detail = std::string()) {
    if (Code == FailureCode::None) {
      Code = code;
      Detail = std::move(detail);
    }
    return false;
  }
  void Reset() { *this = FailureReason(); }
};
