/*
 * Switches COMMON_API between export, when COMMON_BUILD is defined, and import.
 */
#pragma once
#ifdef COMMON_BUILD
#define COMMON_API __declspec(dllexport)
#else
#define COMMON_API __declspec(dllimport)
#endif
