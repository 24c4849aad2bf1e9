/*
 * Makes BASELIB_API export declarations where BASELIB_BUILD is defined and import them elsewhere.
 */
#pragma once
#ifdef BASELIB_BUILD
#define BASELIB_API __declspec(dllexport)
#else
#define BASELIB_API __declspec(dllimport)
#endif
