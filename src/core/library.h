// Morva's start and end, in their fixed orders.
#pragma once

int EndLibrary();
