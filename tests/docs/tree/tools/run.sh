#!/bin/sh
# A file for the stand-in tree's pages to name.
echo run
