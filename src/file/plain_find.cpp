// The plain set's directory and find operations, and the conversion of what
// Windows finds into FileFindInfo.
#include "file/plain_file.h"
#include "core/address_handle.h"
#include <string.h>

int SetPlainCurrentDir(const char *path) { return SetCurrentDirectoryA(path); }

// The name's length, or 0 (and an empty name) when the directory cannot be had
// or does not fit the 260 bytes: Windows would answer the size it needs and
// leave the buffer unwritten.
int GetPlainCurrentDir(char *buffer)
{
    DWORD n = GetCurrentDirectoryA(260, buffer);
    if (n == 0 || n >= 260) {
        buffer[0] = 0;
        return 0;
    }
    return (int)n;
}

void ConvertFileTime(const FILETIME *time, DateTimeFields *fields)
{
    FILETIME local;
    SYSTEMTIME t = {};
    FileTimeToLocalFileTime(time, &local);
    FileTimeToSystemTime(&local, &t);
    fields->Year = t.wYear;
    fields->Month = t.wMonth;
    fields->Day = t.wDay;
    fields->Hour = t.wHour;
    fields->Minute = t.wMinute;
    fields->Second = t.wSecond;
}

void ConvertFindData(const WIN32_FIND_DATAA *data, FileFindInfo *info)
{
    memcpy(info->Name, data->cFileName, sizeof info->Name);
    info->Name[sizeof info->Name - 1] = 0;
    info->Directory = (data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
    info->SizeLow = data->nFileSizeLow;
    info->SizeHigh = data->nFileSizeHigh;
    ConvertFileTime(&data->ftCreationTime, &info->CreationTime);
    ConvertFileTime(&data->ftLastWriteTime, &info->LastWriteTime);
}

// The search handle is the Windows one (through the address table in the
// 64-bit build).
int FindFirstPlainFile(const char *pattern, FileFindInfo *info)
{
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) return -1;
    const int handle = MakeAddressHandle(find);
    if (!handle) {
        FindClose(find);
        return -1;
    }
    if (info) ConvertFindData(&data, info);
    return handle;
}

int FindNextPlainFile(int find, FileFindInfo *info)
{
    WIN32_FIND_DATAA data;
    HANDLE h = (HANDLE)AddressOfHandle(find);
    if (!h || !FindNextFileA(h, &data)) return -1;
    if (info) ConvertFindData(&data, info);
    return 0;
}

int FindClosePlainFile(int find)
{
    HANDLE h = (HANDLE)AddressOfHandle(find);
    ReleaseAddressHandle(find);
    return h && FindClose(h) ? 0 : -1;
}
