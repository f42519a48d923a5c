/*
 * Both archive entries do nothing here and just report success with 0.
 */
#include "file/archive_service.h"

int InitArchives() { return 0; }
int EndArchives() { return 0; }
