// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The series worker (MyThread) runs the series that the owner holds.
#include "app/vantlow.h"
#include "capture/series_owner.h"
