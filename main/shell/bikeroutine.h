#pragma once
#include <cstdio>
#undef EOF   // the C library's macro would hide Recordset::EOF
// The shared module of the main program: state, settings access and the small
// routines every window calls. One header to include; the pieces live beside it.
#if __has_include("main/shell/bikeroutine_state.h")
#include "main/shell/bikeroutine_state.h"
#endif
#if __has_include("main/shell/DbFile.h")
#include "main/shell/DbFile.h"
#endif
#include "main/shell/bikeroutine_routines.h"
#include "main/shell/bikeroutine_files.h"
#include "main/shell/bikeroutine_stats.h"
