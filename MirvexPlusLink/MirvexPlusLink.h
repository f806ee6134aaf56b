#pragma once
// The link library: other programs drive the running Mirvex Plus through
// these functions. Each sends one request to the program and blocks until
// the program has handled it (its message boxes included); the result is
// true only when a program was found, answered and reported success.
// Integer outputs are -1 when no program answered. Texts are UTF-8 of at
// most 255 bytes without NUL; a longer text is refused (false), never cut.
//
// Plain forms take and give std::string and need a caller built with the
// same compiler and standard library; the "2" forms use only C types (BOOL
// as int: 1 success, 0 failure; a null text pointer fails).
#include <string>

#define MIRVEX_LINK_API __attribute__((visibility("default")))

extern "C" {

MIRVEX_LINK_API bool ReadData(std::string path);
MIRVEX_LINK_API bool ReadDataAdd(std::string path);
MIRVEX_LINK_API bool WriteDataAll(std::string path);
MIRVEX_LINK_API bool WriteData(int dataIndex, std::string path);
MIRVEX_LINK_API bool ChangeData(int dataIndex, std::string path);
MIRVEX_LINK_API bool DeleteData(int dataIndex);
MIRVEX_LINK_API bool ReadDrawSetting(std::string path);
MIRVEX_LINK_API bool WriteDrawSetting(std::string path);
MIRVEX_LINK_API bool ReadDataSetting(int dataIndex, std::string path);
MIRVEX_LINK_API bool WriteDataSetting(int dataIndex, std::string path);
MIRVEX_LINK_API bool GetNumberOfData(int& count);
MIRVEX_LINK_API bool GetDataName(int dataIndex, std::string& name);
MIRVEX_LINK_API bool SetDataName(int dataIndex, std::string name);
MIRVEX_LINK_API bool SetDataGroupIndex(int dataIndex, int groupIndex);
MIRVEX_LINK_API bool AddGroupData(std::string name);
MIRVEX_LINK_API bool SetGroupDataName(int groupIndex, std::string name);
MIRVEX_LINK_API bool GetGroupDataName(int groupIndex, std::string& name);
MIRVEX_LINK_API bool SetGroupDataDrawFlg(int groupIndex, bool drawFlg);
MIRVEX_LINK_API bool DeleteGroupData(int groupIndex);
MIRVEX_LINK_API bool SetGroupDataCurrentIndex(int groupIndex);
MIRVEX_LINK_API bool GetGroupDataCurrentIndex(int& groupIndex);
MIRVEX_LINK_API bool WriteImage(std::string path);
MIRVEX_LINK_API bool WriteSelectMarkerData(std::string path);
MIRVEX_LINK_API bool WriteAnimationVideo(std::string path);

MIRVEX_LINK_API int ReadData2(const char* path);
MIRVEX_LINK_API int ReadDataAdd2(const char* path);
MIRVEX_LINK_API int WriteDataAll2(const char* path);
MIRVEX_LINK_API int WriteData2(int dataIndex, const char* path);
MIRVEX_LINK_API int ChangeData2(int dataIndex, const char* path);
MIRVEX_LINK_API int DeleteData2(int dataIndex);
MIRVEX_LINK_API int ReadDrawSetting2(const char* path);
MIRVEX_LINK_API int WriteDrawSetting2(const char* path);
MIRVEX_LINK_API int ReadDataSetting2(int dataIndex, const char* path);
MIRVEX_LINK_API int WriteDataSetting2(int dataIndex, const char* path);
MIRVEX_LINK_API int GetNumberOfData2(int* count);
MIRVEX_LINK_API int SetDataGroupIndex2(int dataIndex, int groupIndex);
MIRVEX_LINK_API int AddGroupData2(const char* name);
MIRVEX_LINK_API int SetGroupDataName2(int groupIndex, const char* name);
// The name with its NUL must fit `size` bytes (at least 4); otherwise false
// and, where the buffer has room, an empty string.
MIRVEX_LINK_API int GetGroupDataName2(int groupIndex, char* name, int size);
// Shows the group only for a flag of exactly 1.
MIRVEX_LINK_API int SetGroupDataDrawFlg2(int groupIndex, int drawFlg);
MIRVEX_LINK_API int DeleteGroupData2(int groupIndex);
MIRVEX_LINK_API int SetGroupDataCurrentIndex2(int groupIndex);
MIRVEX_LINK_API int GetGroupDataCurrentIndex2(int* groupIndex);
MIRVEX_LINK_API int WriteImage2(const char* path);
MIRVEX_LINK_API int WriteSelectMarkerData2(const char* path);
MIRVEX_LINK_API int WriteAnimationVideo2(const char* path);

}  // extern "C"
