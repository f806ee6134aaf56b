#pragma once
// The binary document and the binary settings file of a whole graph. The
// container pieces are in files/; here they meet the graph core. Every
// operation takes the container with its FilePath set; on failure its
// Failure and Detail say why.
#include "files/BinaryContainerFile.h"

class CGraphDrawCore;
class SettingDataFiles;

// Writes every data set, the graph's settings, legends, selection and
// images, through a safe save: a failed write leaves the old file.
bool WriteBinaryDocument(BinaryContainerFile& file, const CGraphDrawCore& core);

// Writes the settings of all data sets (negative index, stored as -1) or of
// the data set at the index, through a safe save. False, writing nothing,
// for an index without a data set.
bool WriteBinarySettingFile(BinaryContainerFile& file, int index, const CGraphDrawCore& core);

// Applies the file to the graph for all data sets (-1) or for the data set
// at the index; an all-data file on an empty graph loads the data files it
// names, through `files` (its own when none is given): a data set whose
// file can't be had is left out alone, and too many data sets refuse the
// file. The whole file is read before anything is applied, so a damaged
// file changes nothing.
bool ReadBinarySettingFile(BinaryContainerFile& file, int index, CGraphDrawCore& core,
                           SettingDataFiles* files = nullptr);
// Applies only the settings of the graph as a whole (groups, section lines,
// draw settings, legends, images); the data-set sections are dropped.
bool ReadBinaryDrawSettingFile(BinaryContainerFile& file, CGraphDrawCore& core);
