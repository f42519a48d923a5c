// The archive entries that library start and end call. Until MVA archives are
// read there is no archive state to clear and no open archive to close.
#pragma once

int InitArchives();
int EndArchives();
