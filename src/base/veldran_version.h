#pragma once

// Single source of truth for public VELDRAN metadata.

inline constexpr char VELDRAN_VERSION[] = "2.0.0";
inline constexpr char VELDRAN_COPYRIGHT[] = "\u00a9 2025 Tormel Brackin";
inline constexpr char VELDRAN_COPYRIGHT_NOTICE[] =
    "Copyright \u00a9 2025 Tormel Brackin. All rights reserved.";
