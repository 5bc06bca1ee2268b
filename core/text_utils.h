// Word helpers over NUL-terminated byte strings. Blank, tab and line feed separate words;
// comparisons fold A-Z only and look at no more than 400 characters.
#pragma once

#include <cstddef>
#include <cstdio>

const char* next_arg(const char* text);
char* next_arg(char* text);
const char* last_arg(const char* text);
const char* next_line(const char* text);
char* next_line(char* text);

bool word_equal(const char* text, const char* word);
bool word_in_list(const char* text, const char* list);
// Characters typed when the first word of typed abbreviates command (at least minimum long, or the
// whole word); 0 for no match.
int abbrev_match(const char* typed, const char* command, int minimum);
// The list form: the first command of the list that matches, as its index; -1 for none.
int abbrev_match_list(const char* typed, const char* commands, int minimum);
bool prefix_match(const char* text, const char* other);

// An optional sign followed by a digit is a number; writes the value and returns true.
bool parse_int(const char* text, int* value);

int safe_strcpy(char* dest, const char* src, int size);
int fget_line(FILE* file, char* buffer, int size);

inline bool is_word_separator(char c) { return c == ' ' || c == '\t' || c == '\n'; }
