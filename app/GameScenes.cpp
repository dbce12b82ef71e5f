// Every scene driver lives with its scene: title and map in field/, the battle in battle/.
