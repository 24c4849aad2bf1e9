/*
 * Exports the marked classes when CUSTOMUI_EXPORTS is defined, otherwise imports them.
 */
#pragma once
#ifdef CUSTOMUI_EXPORTS
#define CUSTOMUI_API __declspec(dllexport)
#else
#define CUSTOMUI_API __declspec(dllimport)
#endif
