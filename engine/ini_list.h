// The variant's INI entries, written (or kept) after a successful installation.
#pragma once

void ApplyIniList();
